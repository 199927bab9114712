// Shared set-up of the service tests: a real engine on the repository's assets, a fresh data
// folder, every service singleton and the service platform back to a fresh process, and helpers
// to run frames until a game time.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/registerComponents.h"
#include "engine/loop/Engine.h"
#include "engine/platform/Application.h"
#include "engine/platform/DataPaths.h"
#include "engine/platform/Log.h"
#include "engine/platform/SettingsStore.h"
#include "services/AdsManager.h"
#include "services/GameServiceManager.h"
#include "services/Nox_HUD.h"
#include "services/Nox_Popup.h"
#include "services/ServicePlatform.h"
#include "support/EngineFixture.h"

namespace services_test {

inline void resetServices() {
  services::AdsManager::resetForTesting();
  services::GameServiceManager::resetForTesting();
  services::Nox_Popup::resetSingletonForTesting();
  services::Nox_HUD::resetSingletonForTesting();
  services::ServicePlatform::reset();
  engine::Application::resetQuit();
  // The settings store follows the data folder of the test that opens it next.
  engine::SettingsStore::resetGlobal();
}

struct ServicesFixture : ::testing::Test {
  static constexpr double kFrame = 1.0 / 60.0;

  testing_support::TempDir dir;
  std::unique_ptr<engine::Engine> engine;

  void SetUp() override {
    app::registerGameComponents();
    engine::DataPaths::setDataDir(dir.path());
    resetServices();
    engine = std::make_unique<engine::Engine>();
  }
  void TearDown() override {
    // The scene's end destroys the managers, which marks them as quitting; start clean again.
    engine.reset();
    resetServices();
    engine::DataPaths::reset();
  }

  engine::Scene& scene() { return engine->scene(); }
  double now() const { return engine->clock().timeExact(); }
  void frames(int n) {
    for (int i = 0; i < n; ++i) engine->runFrame(kFrame);
  }
  // Runs frames until the game clock has reached `time` seconds.
  void runUntil(double time) {
    while (engine->clock().timeExact() < time) engine->runFrame(kFrame);
  }
  void loadScene(const std::string& json) { engine->loadScene(dir.write("scene.json", json)); }
  void reload() {
    scene().requestReload();
    frames(1);
  }
};

}  // namespace services_test
