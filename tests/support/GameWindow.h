// The whole game in a hidden window (SDL's offscreen driver on Mesa's software GL), on its own
// throw-away settings, for the tests that play it and check its drawn frames (support/Frame.h).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/DesktopApp.h"
#include "engine/loop/Engine.h"
#include "engine/platform/DataPaths.h"
#include "engine/platform/SettingsStore.h"
#include "support/Frame.h"
#include "support/TempDir.h"

namespace testing_support {

class GameWindow : public ::testing::Test {
 protected:
  // Opens the game with those options (vsync off); skips the test where no GL window can be
  // made, so callers return when IsSkipped().
  // The game keeps its player data (best score, settings, game-services profile) in this
  // test's own empty folder: opening the game sets the data folder from the options, and left
  // empty it would fall back on the folder the whole test program shares, so that a frame
  // would show what an earlier test played.
  void openGame(app::Options o) {
    o.dataDir = dir.path().string();
    o.vsync = false;
    std::string error;
    bool noDisplay = false;
    app = app::DesktopApp::open(o, error, noDisplay, /*hiddenWindow=*/true);
    if (!app) GTEST_SKIP() << "no GL window here: " << error;
    ASSERT_EQ(engine::DataPaths::settingsFile().parent_path(), dir.path())
        << "the game keeps its settings outside the test's folder";
  }
  void TearDown() override {
    app.reset();
    engine::SettingsStore::resetGlobal();
    engine::DataPaths::reset();
  }
  engine::Engine& eng() { return app->engine(); }
  // The frame drawn last, at the window's size.
  Frame readFrame() { return Frame(eng().input().screenWidth(), eng().input().screenHeight()); }

  TempDir dir;
  std::unique_ptr<app::DesktopApp> app;
};

}  // namespace testing_support
