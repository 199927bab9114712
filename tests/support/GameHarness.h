// The whole game scene, headless, as the runner wires it (collision world, virtual sound,
// settings in a temporary folder), with input a test can add while it runs: taps on 3D
// buttons found by their path, keys, swipes.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>

#include "app/registerComponents.h"
#include "engine/audio/VirtualAudioDevice.h"
#include "engine/loop/Engine.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/Application.h"
#include "engine/platform/DataPaths.h"
#include "engine/platform/Random.h"
#include "engine/platform/SettingsStore.h"
#include "engine/render/Camera.h"
#include "engine/scene/ContentLibrary.h"
#include "game/presentation/SettingsMenu.h"
#include "support/EngineFixture.h"

namespace testing_support {

class QueuedInput : public engine::InputDevice {
 public:
  void at(uint64_t frame, engine::InputEvent e) { events_.push_back({frame, e}); }
  void poll(engine::Engine& engine) override {
    const uint64_t now = engine.clock().frameCount();
    for (auto it = events_.begin(); it != events_.end();) {
      if (it->first <= now) {
        engine.deliver(it->second);
        it = events_.erase(it);
      } else {
        ++it;
      }
    }
  }

 private:
  std::deque<std::pair<uint64_t, engine::InputEvent>> events_;
};

struct GameHarness : ::testing::Test {
  TempDir dir;
  engine::PhysicsWorld physics;
  engine::VirtualAudioDevice audio;
  QueuedInput input;
  std::unique_ptr<engine::Engine> engine;
  static constexpr int kWidth = 1080;
  static constexpr int kHeight = 1920;

  void SetUp() override {
    app::registerGameComponents();
    // Tests see the frame-rate label that players switch on in the settings.
    game::SettingsMenu::setFrameRateShownByDefault(true);
    engine::DataPaths::setDataDir(dir.path());
    engine::SettingsStore::resetGlobal();
    engine::Random::setSeedOverride(7);
    // The desktop game, whichever build runs the tests; a test may pretend another platform.
    engine::Application::setPlatformForTesting(engine::RuntimePlatform::LinuxPlayer);
  }
  void TearDown() override {
    engine.reset();
    engine::Application::resetPlatform();
    engine::Random::setSeedOverride(std::nullopt);
    engine::SettingsStore::resetGlobal();
    engine::DataPaths::reset();
  }
  // The game on a screen of that size in pixels (the reference phone unless told).
  void startGame(int width = kWidth, int height = kHeight) {
    engine = std::make_unique<engine::Engine>();
    engine->setPhysics(&physics);
    engine->setAudio(&audio);
    engine->setInputDevice(&input);
    input.at(0, {engine::InputEvent::Type::Screen, static_cast<float>(width),
                 static_cast<float>(height)});
    engine->loadScene(engine::defaultAssetsDir() / "scenes" / "game.json");
  }
  engine::Scene& scene() { return engine->scene(); }
  uint64_t frame() const { return engine->clock().frameCount(); }
  void frames(int n) {
    for (int i = 0; i < n; ++i) engine->runFrame(1.0 / 60.0);
  }
  // Runs until `done` holds or `seconds` of game time have passed; true if it held.
  bool runUntil(const std::function<bool()>& done, double seconds) {
    const double end = engine->clock().timeExact() + seconds;
    while (engine->clock().timeExact() < end) {
      if (done()) return true;
      frames(1);
    }
    return done();
  }
  // Where a node shows through the HUD camera on the game's screen, in pixels from the lower
  // left; a node whose menu is hidden is taken where it stands once shown (height 0).
  engine::Vec2 pixelOf(const std::string& path) {
    auto* cam = scene().findPath("HUDMainGroup/HUDCamera")->getComponent<engine::Camera>();
    engine::Vec3 p = scene().findPath(path)->position();
    p.y = 0;
    const engine::InputState& in = engine->input();
    engine::Vec3 s = cam->worldToScreenPoint(p, in.screenWidth(), in.screenHeight());
    return {s.x, s.y};
  }
  // A press held over three frames (so a physics step sees it), then released.
  void tap(engine::Vec2 at) {
    input.at(frame(), {engine::InputEvent::Type::PointerDown, at.x, at.y});
    input.at(frame() + 3, {engine::InputEvent::Type::PointerUp, at.x, at.y});
  }
  void tap(const std::string& buttonPath) { tap(pixelOf(buttonPath)); }
  void key(engine::Key k) {
    engine::InputEvent e{engine::InputEvent::Type::KeyTap};
    e.key = k;
    input.at(frame(), e);
  }
};

}  // namespace testing_support
