// The prisoner on the real game scene, headless: he plays "idle" on the menus before a run, the
// launch switches him to the run, the pause and game-over menus idle him too while a resume
// gives back exactly the pose and state the run left, and the way back to the main menu brings
// the idle back; missing content is reported and leaves him in his rest pose.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "engine/animation/Animator.h"
#include "engine/platform/Log.h"
#include "engine/platform/SettingsStore.h"
#include "game/presentation/MenuIdlePose.h"
#include "game/presentation/MenuScript.h"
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
  game::MenuScript* menus() { return scene().find("MenuGroup")->getComponent<game::MenuScript>(); }
  // Every local position and rotation below the prisoner, as his clips leave them.
  std::vector<float> pose() {
    std::vector<float> out;
    std::function<void(engine::SceneNode*)> walk = [&](engine::SceneNode* n) {
      const engine::Vec3 p = n->localPosition();
      const engine::Quat q = n->localRotation();
      out.insert(out.end(), {p.x, p.y, p.z, q.x, q.y, q.z, q.w});
      for (size_t i = 0; i < n->childCount(); ++i) walk(n->childAt(i));
    };
    walk(scene().findPath("Player/PlayerRotation/PlayerMesh/Prisoner"));
    return out;
  }
  static float poseDistance(const std::vector<float>& a, const std::vector<float>& b) {
    float most = a.size() == b.size() ? 0.0f : 1.0f;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
      most = std::max(most, std::fabs(a[i] - b[i]));
    return most;
  }
  // True when the prisoner's animation moved on over `n` frames.
  bool playing(int n = 5) {
    const float before = prisoner()->normalizedTime();
    frames(n);
    return prisoner()->normalizedTime() != before;
  }
};

TEST_F(PrisonerOnMenus, IdlesBeforeTheRunRunsAfterTheLaunchAndIdlesOnThePauseMenu) {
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

  // Ducking, so that the state the run reads back ("slide") is the one that must come back.
  key(engine::Key::S);
  frames(2);
  ASSERT_TRUE(prisoner()->isInState("slide"));
  run()->pauseGame();  // the run switches his animator off here
  ASSERT_FALSE(prisoner()->enabled());
  const float placeAtPause = prisoner()->normalizedTime();
  const std::vector<float> poseAtPause = pose();
  ASSERT_TRUE(runUntil([&] { return menus()->CurrentMenu == game::MenuIDs::PauseMenu; }, 1));
  frames(2);
  EXPECT_TRUE(prisoner()->enabled());
  EXPECT_TRUE(prisoner()->isInState("idle"));
  EXPECT_TRUE(playing(20));
  EXPECT_GT(poseDistance(pose(), poseAtPause), 1e-2f) << "the idle moves him";

  // Resume: the menu goes, and through the countdown he holds the pose he was paused in.
  key(engine::Key::Escape);
  frames(2);
  ASSERT_EQ(menus()->CurrentMenu, game::MenuIDs::NoMenu);
  ASSERT_NE(menus()->iResumeGameState, 0);
  EXPECT_FALSE(prisoner()->enabled());
  EXPECT_TRUE(prisoner()->isInState("slide"));
  EXPECT_EQ(prisoner()->normalizedTime(), placeAtPause);
  EXPECT_LT(poseDistance(pose(), poseAtPause), 1e-5f);
  ASSERT_TRUE(runUntil([&] { return !run()->isGamePaused(); }, 4));
  EXPECT_TRUE(prisoner()->enabled());

  // From the pause menu back to the main menu: a fresh scene, idling again.
  run()->pauseGame();
  frames(3);
  run()->processClicksPauseMenu(game::PauseMenuEvents::MainMenu);
  frames(4);
  ASSERT_EQ(run()->iMenuStatus, game::MenuStatus::MenuInForce);
  EXPECT_TRUE(prisoner()->isInState("idle"));
  EXPECT_TRUE(playing());
}

TEST_F(PrisonerOnMenus, IdlesOnTheGameOverMenu) {
  startGame();
  frames(3);
  run()->launchGame();
  frames(30);
  run()->collidedWithObstacle();
  ASSERT_TRUE(runUntil([&] { return menus()->CurrentMenu == game::MenuIDs::GameOverMenu; }, 8));
  frames(2);
  EXPECT_TRUE(prisoner()->enabled());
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
