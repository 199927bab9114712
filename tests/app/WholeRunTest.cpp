// The real game scene from the main menu to game over and the replay, through the real input
// path: taps on the 3D buttons, keys, and the application being paused.
#include <gtest/gtest.h>

#include "app/RunSummary.h"
#include "engine/render/TextLabel.h"
#include "game/presentation/MenuScript.h"
#include "game/run/InGameScript.h"
#include "support/GameHarness.h"

namespace {

struct WholeRun : testing_support::GameHarness {
  game::InGameScript* run() { return scene().find("Player")->getComponent<game::InGameScript>(); }
  game::MenuScript* menus() { return scene().find("MenuGroup")->getComponent<game::MenuScript>(); }
  float height(const char* path) { return scene().findPath(path)->position().y; }
};

TEST_F(WholeRun, FromTapToPlayToGameOverAndTheReplay) {
  startGame();
  frames(3);
  ASSERT_EQ(menus()->CurrentMenu, game::MenuIDs::MainMenu);
  EXPECT_TRUE(run()->isGamePaused());
  tap("MenuGroup/MainMenu/Buttons/Button_TapToPlay");
  ASSERT_TRUE(runUntil([&] { return !run()->isGamePaused(); }, 1));
  EXPECT_FLOAT_EQ(height("HUDMainGroup/HUDGroup"), 0);
  EXPECT_FLOAT_EQ(height("MenuGroup/MainMenu"), 1000);

  // Nobody steers: the run ends on the track within a few minutes (a crash or a pit).
  ASSERT_TRUE(runUntil([&] { return run()->isEnergyZero(); }, 300));
  app::RunSummary lost = app::readRunSummary(*engine);
  EXPECT_NE(lost.ended, "running");
  EXPECT_GT(lost.score, 0);
  const double died = engine->clock().timeExact();
  ASSERT_TRUE(
      runUntil([&] { return run()->iDeathStatus == game::DeathStatus::DeathMenuRequested; }, 5));
  const double deathMenu = engine->clock().timeExact();
  EXPECT_GE(deathMenu - died, 1.5);  // the death scene plays first
  ASSERT_TRUE(runUntil([&] { return menus()->CurrentMenu == game::MenuIDs::GameOverMenu; }, 2));
  EXPECT_NEAR(engine->clock().timeExact() - deathMenu, 0.5 + 2.0 / 60, 1.0 / 60 + 1e-6);
  EXPECT_FLOAT_EQ(height("MenuGroup/GameOver"), 0);

  // A reload destroys the old scene's components (a new run controller may take the old one's
  // address, so the pointer tells nothing).
  const uint64_t generation = scene().destroyGeneration();
  tap("MenuGroup/GameOver/Buttons/Button_Play");
  ASSERT_TRUE(runUntil([&] { return scene().destroyGeneration() != generation; }, 1));
  frames(2);
  EXPECT_FALSE(run()->isGamePaused());  // the new run started at once
  EXPECT_EQ(menus()->CurrentMenu, game::MenuIDs::NoMenu);
  EXPECT_EQ(engine::SettingsStore::global().getInt("Replay"), 0);
  EXPECT_LT(run()->getLevelScore(), lost.score);  // a fresh score
}

TEST_F(WholeRun, ThePauseButtonPausesAndResumeCountsDown) {
  startGame();
  frames(3);
  tap("MenuGroup/MainMenu/Buttons/Button_TapToPlay");
  ASSERT_TRUE(runUntil([&] { return !run()->isGamePaused(); }, 1));
  frames(30);
  // The pause button's square: its left and lower edges count, the right and upper do not.
  const engine::Vec2 c = pixelOf("HUDMainGroup/HUDGroup/HUDPause");
  const float half = static_cast<float>(kWidth / 6 / 2);
  for (engine::Vec2 out : {engine::Vec2{c.x + half, c.y}, engine::Vec2{c.x, c.y + half}}) {
    tap(out);  // the right and the upper edge
    frames(6);
    EXPECT_FALSE(run()->isGamePaused());
  }
  tap(engine::Vec2{c.x - half, c.y - half});  // the lower left corner
  ASSERT_TRUE(runUntil([&] { return menus()->CurrentMenu == game::MenuIDs::PauseMenu; }, 1));
  EXPECT_TRUE(run()->isGamePaused());

  tap("MenuGroup/PauseMenu/Buttons/Button_Resume");
  auto* counter =
      scene().findPath("HUDMainGroup/HUDPauseCounter")->getComponent<engine::TextLabel>();
  ASSERT_TRUE(runUntil([&] { return counter->visible(); }, 1));
  const double countdown = engine->clock().timeExact();
  ASSERT_TRUE(runUntil([&] { return !run()->isGamePaused(); }, 4));
  const double lasted = engine->clock().timeExact() - countdown;
  EXPECT_GT(lasted, 2.0);
  EXPECT_LE(lasted, 3.05);
  EXPECT_EQ(counter->text(), "");
}

TEST_F(WholeRun, EscapeOrPPausesARunningGameOnTheDesktop) {
  for (engine::Key k : {engine::Key::Escape, engine::Key::P}) {
    startGame();
    frames(3);
    key(k);  // at the main menu the key does nothing
    frames(5);
    EXPECT_EQ(menus()->CurrentMenu, game::MenuIDs::MainMenu);
    tap("MenuGroup/MainMenu/Buttons/Button_TapToPlay");
    ASSERT_TRUE(runUntil([&] { return !run()->isGamePaused(); }, 1));
    frames(10);
    key(k);
    ASSERT_TRUE(runUntil([&] { return menus()->CurrentMenu == game::MenuIDs::PauseMenu; }, 1));
    EXPECT_TRUE(run()->isGamePaused());
  }
}

TEST_F(WholeRun, PauseMenuBackReturnsToTheMainMenuAndInstructionsComeAndGo) {
  startGame();
  frames(3);
  tap("MenuGroup/MainMenu/Buttons/Button_Instructions");
  ASSERT_TRUE(runUntil([&] { return menus()->CurrentMenu == game::MenuIDs::InstructionsMenu; }, 1));
  frames(6);  // let go first: a held press would reach the next menu's button
  tap("MenuGroup/Instructions/Buttons/Button_Back");
  ASSERT_TRUE(runUntil([&] { return menus()->CurrentMenu == game::MenuIDs::MainMenu; }, 1));
  frames(6);
  tap("MenuGroup/MainMenu/Buttons/Button_TapToPlay");
  ASSERT_TRUE(runUntil([&] { return !run()->isGamePaused(); }, 1));
  engine->setApplicationPaused(true);  // going to the background changes nothing...
  frames(3);
  EXPECT_FALSE(run()->isGamePaused());
  engine->setApplicationPaused(false);  // ...coming back pauses the run
  ASSERT_TRUE(runUntil([&] { return menus()->CurrentMenu == game::MenuIDs::PauseMenu; }, 1));
  frames(6);
  const uint64_t generation = scene().destroyGeneration();
  tap("MenuGroup/PauseMenu/Buttons/Button_Back");
  ASSERT_TRUE(runUntil([&] { return scene().destroyGeneration() != generation; }, 1));
  frames(2);
  EXPECT_EQ(menus()->CurrentMenu, game::MenuIDs::MainMenu);
  EXPECT_TRUE(run()->isGamePaused());
}

}  // namespace
