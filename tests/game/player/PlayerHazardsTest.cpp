// How a run is lost on the game scene: a head-on crash and the death scene that ends in the
// game-over request, stumbles back to the previous lane with the chaser far and close, side
// contacts that do nothing, the pit drain (its frame-rate rule included) and falls into gaps
// after a walk and after a jump.
#include <gtest/gtest.h>

#include <algorithm>

#include "PlayerScene.h"
#include "engine/input/InputState.h"
#include "engine/platform/Log.h"

namespace player_test {
namespace {

using engine::Key;

struct Hazards : PlayerScene {
  void SetUp() override {
    PlayerScene::SetUp();
    launch();
    frames(30);
  }
  // A tall box across the middle lane `ahead` units in front of the runner.
  engine::SceneNode& wallAhead(float ahead) {
    const float x = runnerPosition().x + ahead;
    return obstacle({x, 0, -6}, {x + 4, 30, 6});
  }
  // Frames until the chaser has heard of `count` stumbles, or 40 frames.
  void frameUntilStumbles(int count) {
    for (int n = 0; chaser->stumbles < count && n < 40; ++n) frame();
  }
  // A long tall box filling the right lane beside the runner.
  engine::SceneNode& trainOnTheRight() {
    const float x = runnerPosition().x;
    return obstacle({x - 30, 0, -22}, {x + 400, 30, -10});
  }
};

TEST_F(Hazards, AHeadOnCrashEmptiesTheEnergyAndEndsTheRunTwoToThreeSecondsLater) {
  wallAhead(60);
  engine::SceneNode* hud = engine->scene().findPath("HUDMainGroup/HUDGroup");
  ASSERT_NE(hud, nullptr);
  hud->setPosition({hud->position().x, 0.0f, hud->position().z});  // on screen
  int n = 0;
  while (!run->isEnergyZero() && n++ < 200) frame();
  ASSERT_TRUE(run->isEnergyZero());
  EXPECT_FLOAT_EQ(hud->position().y, 1000.0f);  // the death scene took the HUD away
  EXPECT_EQ(run->getCurrentEnergy(), 0);
  EXPECT_EQ(camera->shakes, std::vector<int>{5});
  EXPECT_EQ(chaser->stumbles, 0);  // the front sensor touched first
  EXPECT_FALSE(sides->isSidesColliderActive());
  EXPECT_TRUE(front->isFrontColliderActive());

  const double crashed = engine->clock().timeExact();
  frame();  // the death scene begins
  EXPECT_EQ(player->progress.fCurrentForwardSpeed, 0.0f);
  EXPECT_FALSE(player->controls.bControlsEnabled);
  EXPECT_EQ(chaser->catches, 1);
  EXPECT_TRUE(animator->isInState("death"));
  EXPECT_EQ(player->hazards.iDeathAnimStartTime, static_cast<int>(engine->clock().time()));
  n = 0;
  while (run->iDeathStatus == game::DeathStatus::NothingPending && n++ < 400) frame();
  const double lasted = engine->clock().timeExact() - crashed;
  EXPECT_EQ(run->iDeathStatus, game::DeathStatus::DeathMenuRequested);  // setupDeathMenu
  EXPECT_TRUE(run->isGamePaused());
  EXPECT_GE(lasted, 2.0);
  EXPECT_LE(lasted, 3.05);
  EXPECT_EQ(chaser->catches, 1);
}

TEST_F(Hazards, AStumbleSendsTheRunnerBackAndASecondOneWithTheChaserCloseIsACrash) {
  trainOnTheRight();
  key(Key::D);
  frameUntilStumbles(1);
  ASSERT_EQ(chaser->stumbles, 1);
  EXPECT_EQ(camera->shakes, std::vector<int>{1});
  EXPECT_EQ(player->lanes.iLanePosition, 0);
  EXPECT_TRUE(front->isFrontColliderActive());
  EXPECT_TRUE(sides->isSidesColliderActive());
  EXPECT_EQ(run->getCurrentEnergy(), 100);
  EXPECT_TRUE(animator->isInState("stumble"));
  frames(20);
  EXPECT_FLOAT_EQ(player->lanes.fCurrentStrafePosition, 0.0f);

  chaser->close = true;
  key(Key::D);
  frameUntilStumbles(2);
  ASSERT_EQ(chaser->stumbles, 2);
  EXPECT_TRUE(run->isEnergyZero());
  EXPECT_EQ(camera->shakes, (std::vector<int>{1, 1, 5}));
  EXPECT_FALSE(front->isFrontColliderActive());
}

TEST_F(Hazards, AStumblePlaysItsClipOnceAndRunsOn) {
  trainOnTheRight();
  key(Key::D);
  frameUntilStumbles(1);
  ASSERT_EQ(chaser->stumbles, 1);
  ASSERT_TRUE(animator->isInState("stumble"));
  EXPECT_LT(animator->normalizedTime(), 0.2f);  // from its beginning
  int n = 0;
  while (animator->isInState("stumble") && n++ < 300) frame();
  EXPECT_TRUE(animator->isInState("run"));
  frames(30);
  EXPECT_TRUE(animator->isInState("run"));  // once: no second stumble without a contact
  EXPECT_EQ(chaser->stumbles, 1);
  EXPECT_FALSE(player->isInAir());
}

TEST_F(Hazards, ASideContactWithNoEnergyLeftDoesNothing) {
  trainOnTheRight();
  run->CurrentEnergy = 0;
  // The death scene takes the controls away and lets the runner drift into the right lane.
  frames(40);
  EXPECT_GT(player->lanes.fCurrentStrafePosition, 0.5f);
  EXPECT_EQ(chaser->stumbles, 0);
  // The front sensor stays active and may crash again (5); a stumble's shake (1) never comes.
  EXPECT_EQ(std::count(camera->shakes.begin(), camera->shakes.end(), 1), 0);
}

TEST_F(Hazards, AFrontContactSwitchesTheSideSensorOff) {
  wallAhead(60);
  int n = 0;
  while (!run->isEnergyZero() && n++ < 200) frame();
  ASSERT_FALSE(sides->isSidesColliderActive());
  run->CurrentEnergy = 100;  // so that only the switched-off sensor stands in the way
  trainOnTheRight();
  frames(30);
  EXPECT_EQ(chaser->stumbles, 0);
}

TEST(PitDrain, At60FramesASecond100EnergyLastsFor22Frames) {
  const float dt = 1.0f / 60.0f;
  std::vector<int> taken;
  int energy = 100;
  while (energy > 0 && taken.size() < 100) {
    taken.push_back(game::pitDrain(energy, dt));
    energy -= taken.back();
  }
  EXPECT_EQ(taken.size(), 22u);
  EXPECT_EQ(std::vector<int>(taken.begin(), taken.begin() + 8),
            (std::vector<int>{11, 10, 9, 8, 7, 7, 6, 5}));
  EXPECT_EQ(energy, 0);
}

TEST(PitDrain, ShortFramesStillTakeAPointWhileEnergyIsLeft) {
  struct Case {
    float fps;
    int frames;
  };
  for (Case c : {Case{30, 15}, Case{60, 22}, Case{100, 0}, Case{200, 0}, Case{1000, 0}}) {
    int energy = 100, frames = 0;
    while (energy > 0 && frames < 10000) {
      const int d = game::pitDrain(energy, 1.0f / c.fps);
      EXPECT_GE(d, 1) << c.fps << " fps at energy " << energy;
      energy -= d;
      ++frames;
    }
    EXPECT_LE(energy, 0) << c.fps;
    if (c.frames) {
      EXPECT_EQ(frames, c.frames) << c.fps;
    }
  }
  // Nothing is forced once the energy is gone.
  EXPECT_EQ(game::pitDrain(-7, 1.0f / 60.0f), 0);
}

// Ground with a gap from x 600 to 900 on every patch.
struct Gap : PlayerScene {
  void SetUp() override {
    PlayerScene::SetUp({{-200.0f, 600.0f}, {900.0f, 3200.0f}});
    launch();
  }
  // Frames of `seconds` until the game-over request; the game time it took.
  double untilDeathMenu(double seconds, int limit) {
    const double from = engine->clock().timeExact();
    int n = 0;
    while (run->iDeathStatus == game::DeathStatus::NothingPending && n++ < limit) frame(seconds);
    return engine->clock().timeExact() - from;
  }
};

TEST_F(Gap, WalkingIntoItIsAPitFallThatDrainsTheEnergyAndEndsTheRun) {
  engine::CaptureLog log;
  int n = 0;
  while (!pits->isFallingInPit() && n++ < 3000) frame(1.0 / 60.0);
  ASSERT_TRUE(pits->isFallingInPit());
  EXPECT_TRUE(log.contains("Fell in a Pit"));
  EXPECT_GT(runnerPosition().x, 600.0f);
  EXPECT_LT(runnerPosition().x, 610.0f);
  EXPECT_EQ(run->getCurrentEnergy(), 89);  // the frame that found the pit drained 11 already

  // The drain at 60 frames a second: 22 frames to empty 100.
  n = 1;
  while (!run->isEnergyZero() && n++ < 100) frame(1.0 / 60.0);
  EXPECT_EQ(n, 22);
  EXPECT_LT(untilDeathMenu(1.0 / 60.0, 400), 3.1);
}

TEST_F(Gap, AJumpThatComesDownOverItIsAPitFallToo) {
  int n = 0;
  while (runnerPosition().x < 540.0f && n++ < 2000) frame();
  key(Key::W);
  n = 0;
  while (!player->flight.bInAir && n++ < 10) frame();
  ASSERT_TRUE(player->flight.bInJump);
  // The ground branch never sees this fall; it is confirmed once the runner has dropped 20
  // below the ground he left.
  n = 0;
  while (!pits->isFallingInPit() && n++ < 200) frame();
  ASSERT_TRUE(pits->isFallingInPit());
  EXPECT_GT(runnerPosition().x, 600.0f);
  EXPECT_LT(runnerPosition().x, 900.0f);
  EXPECT_LT(runnerPosition().y, -19.0f);
  EXPECT_LT(untilDeathMenu(1.0 / 60.0, 600), 4.0);
}

TEST_F(Gap, APitDrainAt200FramesASecondEndsTheRun) {
  int n = 0;
  while (!pits->isFallingInPit() && n++ < 2000) frame();
  ASSERT_TRUE(pits->isFallingInPit());
  n = 0;
  while (!run->isEnergyZero() && n++ < 2000) frame(1.0 / 200.0);
  EXPECT_TRUE(run->isEnergyZero());
}

}  // namespace
}  // namespace player_test
