// The prisoner on the real game scene, headless: he plays "idle" on the menus before a run,
// the launch switches him to the run, a pause still freezes him, and the way back to the main
// menu brings the idle back; missing content is reported and leaves him in his rest pose.
#include <gtest/gtest.h>

#include "engine/animation/Animator.h"
#include "engine/platform/Log.h"
#include "engine/platform/SettingsStore.h"
#include "game/presentation/MenuIdlePose.h"
#include "game/run/InGameScript.h"
#include "support/EngineFixture.h"
#include "support/GameHarness.h"

namespace {

struct PrisonerOnMenus : testing_support::GameHarness {
  engine::Animator* prisoner() {
    return scene()
        .findPath("Player/PlayerRotation/PlayerMesh/Prisoner")
        ->getComponent<engine::Animator>();
  }
  game::InGameScript* run() { return scene().find("Player")->getComponent<game::InGameScript>(); }
  // True when the prisoner's animation moved on over `n` frames.
  bool playing(int n = 5) {
    const float before = prisoner()->normalizedTime();
    frames(n);
    return prisoner()->normalizedTime() != before;
  }
};

TEST_F(PrisonerOnMenus, IdlesBeforeTheRunRunsAfterTheLaunchAndFreezesOnPause) {
  startGame();
  frames(3);
  ASSERT_EQ(run()->iMenuStatus, game::MenuStatus::MenuInForce);
  EXPECT_TRUE(prisoner()->enabled());
  EXPECT_TRUE(prisoner()->isInState("idle"));
  EXPECT_TRUE(playing());
  EXPECT_TRUE(prisoner()->isInState("idle"));  // it loops on the menus

  run()->launchGame();
  frames(2);
  EXPECT_TRUE(prisoner()->isInState("run"));
  EXPECT_TRUE(playing());
  frames(60);
  EXPECT_FALSE(prisoner()->isInState("idle"));  // the idle never comes back during the run

  run()->pauseGame();
  frames(2);
  EXPECT_FALSE(prisoner()->enabled());
  EXPECT_FALSE(playing());

  // From the pause menu back to the main menu: a fresh scene, idling again.
  run()->processClicksPauseMenu(game::PauseMenuEvents::MainMenu);
  frames(4);
  ASSERT_EQ(run()->iMenuStatus, game::MenuStatus::MenuInForce);
  EXPECT_TRUE(prisoner()->isInState("idle"));
  EXPECT_TRUE(playing());
}

TEST_F(PrisonerOnMenus, AReplayGoesStraightIntoTheRunWithoutAnIdle) {
  // "Play" on the game-over menu leaves this for the next scene, which launches at once.
  engine::SettingsStore::global().setInt("Replay", 1);
  startGame();
  frames(3);
  ASSERT_EQ(run()->iMenuStatus, game::MenuStatus::RunLaunched);
  EXPECT_TRUE(prisoner()->enabled());
  EXPECT_TRUE(prisoner()->isInState("run"));
  auto* pose = scene()
                   .findPath("Player/PlayerRotation/PlayerMesh/Prisoner")
                   ->getComponent<game::MenuIdlePose>();
  ASSERT_NE(pose, nullptr);
  EXPECT_FALSE(pose->idleStarted());
}

using MissingContent = testing_support::EngineFixture;

TEST_F(MissingContent, WithoutAnimatorOrRunControllerIsReportedAndDoesNothing) {
  engine::CaptureLog log;
  auto& node = scene().createNode("Prisoner");
  auto& pose = node.addComponent<game::MenuIdlePose>();
  frames(5);
  EXPECT_TRUE(log.contains("MenuIdlePose on Prisoner"));
  EXPECT_TRUE(log.contains("\"Player\""));
  EXPECT_FALSE(pose.idleStarted());
  EXPECT_FALSE(pose.enabled());
}

}  // namespace
