// The runner's motion on the game scene: the eased forward speed at launch, on the ground and
// in the air, the walk speed's cap and the animation speed, a jump's flight, the stops for a
// lost run and a pit, and where the shadow and the sensors go.
#include <gtest/gtest.h>

#include <algorithm>

#include "PlayerScene.h"
#include "engine/input/InputState.h"

namespace player_test {
namespace {

using Motion = PlayerScene;

TEST_F(Motion, StandsStillUntilLaunchThenEasesTowardTheWalkSpeed) {
  const Vec3 before = runnerPosition();
  frames(10);
  EXPECT_EQ(runnerPosition(), before);
  // On the menus he only idles on the spot.
  EXPECT_TRUE(animator->enabled());
  EXPECT_TRUE(animator->isInState("idle"));

  launch();
  EXPECT_EQ(chaser->launches, 1);
  EXPECT_TRUE(animator->enabled());
  EXPECT_TRUE(animator->isInState("run"));

  // Each step on the ground closes 2 × 0.02 = 4 % of the gap to walk speed × dt.
  float expected = 0.5f;
  for (int i = 0; i < 5; ++i) {
    const float target = player->progress.fCurrentWalkSpeed * 0.02f;
    expected += (target - expected) * 0.04f;
    frame();
    EXPECT_NEAR(player->progress.fCurrentForwardSpeed, expected, 1e-5f) << "step " << i;
  }
  EXPECT_NEAR(player->progress.fCurrentForwardSpeed,
              0.5f + 2.5f * (1 - 0.96f * 0.96f * 0.96f * 0.96f * 0.96f), 1e-3f);
  frames(300);
  EXPECT_NEAR(player->progress.fCurrentForwardSpeed, player->progress.fCurrentWalkSpeed * 0.02f,
              0.01f);
  // The runner stays on the ground 0.6 above it, in the middle lane.
  EXPECT_NEAR(runnerPosition().y, 0.6f, 1e-4f);
  EXPECT_FLOAT_EQ(runnerPosition().z, 0.0f);
  EXPECT_GT(runnerPosition().x, 50.0f + 300 * 2.5f);
}

TEST_F(Motion, InAJumpTheSpeedClosesTwoPercentTowardTheBoostedTarget) {
  launch();
  frames(100);
  key(engine::Key::W);
  frame();  // the key sets the take-off flag
  frame();  // take-off at the end of this step
  ASSERT_TRUE(player->flight.bInAir);
  for (int i = 0; i < 3; ++i) {
    const float w = player->progress.fCurrentWalkSpeed;
    const float target = w * 0.02f * ((1.0f / w) * 50.0f + 1.0f);
    const float expected = player->progress.fCurrentForwardSpeed +
                           (target - player->progress.fCurrentForwardSpeed) * 0.02f;
    frame();
    EXPECT_NEAR(player->progress.fCurrentForwardSpeed, expected, 1e-5f);
    EXPECT_FLOAT_EQ(player->progress.fForwardAccleration, 1.0f);
  }
}

TEST_F(Motion, AJumpFromFlatGroundLasts37StepsAndPeaksAbout23Up) {
  launch();
  frames(50);
  const float takeOff = runnerPosition().y;
  key(engine::Key::W);
  frame();
  ASSERT_TRUE(player->flight.bJumpFlag);
  int inAir = 0;
  float peak = takeOff;
  do {
    frame();
    if (player->flight.bInAir) ++inAir;
    peak = std::max(peak, runnerPosition().y);
  } while (player->flight.bInAir && inAir < 100);
  EXPECT_EQ(inAir, 37);
  EXPECT_NEAR(peak - takeOff, 23.0f, 1.0f);
  EXPECT_FALSE(player->flight.bInJump);
  EXPECT_NEAR(runnerPosition().y, 0.0f, 1e-4f);  // a landing ends on the surface itself
  frame();
  EXPECT_NEAR(runnerPosition().y, 0.6f, 1e-4f);
  EXPECT_TRUE(animator->isInState("run"));
}

TEST_F(Motion, WalkSpeedStopsJustPast230AndAnimationSpeedAt1Point2) {
  launch();
  frames(2);
  EXPECT_NEAR(animator->speed(), player->progress.fCurrentWalkSpeed / 150.0f / 1.1f, 1e-6f);

  player->progress.fCurrentWalkSpeed = 197.0f;
  frame();
  EXPECT_NEAR(animator->speed(), player->progress.fCurrentWalkSpeed / 150.0f / 1.1f, 1e-6f);
  EXPECT_LT(animator->speed(), 1.2f);

  player->progress.fCurrentWalkSpeed = 229.995f;
  frame();
  const float passed = player->progress.fCurrentWalkSpeed;
  EXPECT_GE(passed, 230.0f);
  EXPECT_LT(passed, 230.0f + 0.5f * 0.02f);
  frames(50);
  EXPECT_EQ(player->progress.fCurrentWalkSpeed, passed);
  EXPECT_FLOAT_EQ(animator->speed(), 1.2f);
}

TEST_F(Motion, ALostRunStopsTheRunnerAtOnce) {
  launch();
  frames(100);
  ASSERT_GT(player->progress.fCurrentForwardSpeed, 2.0f);
  run->CurrentEnergy = 0;
  frame();
  EXPECT_EQ(player->progress.fCurrentForwardSpeed, 0.0f);
}

TEST_F(Motion, APitFallPastXZeroStopsForwardMotionAtOnce) {
  launch();
  frames(100);
  pits->setPitValues();
  frame();
  EXPECT_EQ(player->progress.fCurrentForwardSpeed, 0.0f);
  EXPECT_EQ(player->flight.fContactPointY, -10000.0f);  // ground hits are ignored in a pit
  EXPECT_TRUE(player->flight.bInAir);
}

TEST_F(Motion, ShadowAndSensorsFollowTheRunner) {
  launch();
  frames(60);
  const Vec3 r = runnerPosition();
  const Vec3 shadow = player->tBlobShadowPlane->position();
  EXPECT_FLOAT_EQ(shadow.x, r.x);
  EXPECT_NEAR(shadow.y, 0.7f, 1e-4f);
  const Vec3 sideAt = player->tPlayerSidesCollider->position();
  const Vec3 frontAt = player->tFrontCollider->position();
  EXPECT_NEAR(sideAt.x, r.x, 1e-3f);
  EXPECT_NEAR(sideAt.y, r.y + 5.0f, 1e-4f);
  EXPECT_NEAR(frontAt.x, r.x + 7.0f, 1e-3f);
  EXPECT_NEAR(frontAt.y, r.y + 5.0f, 1e-4f);
  EXPECT_NEAR(player->progress.fCurrentMileage, player->progress.fCurrentDistanceOnPath / 12.0f,
              1e-4f);
}

// The shadow lies on the ground under the runner, however what carries it is turned, and the
// sensors take the shadow's turn; a turn seen before, and turns seen in a row, come out the same.
TEST_F(Motion, ShadowLiesOnTheGroundAndTheSensorsTakeItsTurn) {
  launch();
  frames(5);
  engine::SceneNode& carrier = *player->tBlobShadowPlane->parent();
  const float tilts[] = {0.0f, 12.0f, 12.0f, -0.0f, 30.0f, 30.0f, 12.0f, 0.0f};
  for (float tilt : tilts) {
    carrier.setLocalEulerAngles({tilt, 0.0f, 0.0f});
    frame();
    const Vec3 up = player->tBlobShadowPlane->up();
    EXPECT_NEAR(up.y, 1.0f, 1e-4f) << "carrier tilted " << tilt;
    EXPECT_NEAR(up.z, 0.0f, 1e-3f) << "carrier tilted " << tilt;
    const engine::Quat sensors = engine::Quat::euler(player->tBlobShadowPlane->localEulerAngles());
    EXPECT_EQ(player->tPlayerSidesCollider->localRotation(), sensors) << "carrier tilted " << tilt;
    EXPECT_EQ(player->tFrontCollider->localRotation(), sensors) << "carrier tilted " << tilt;
  }
}

TEST_F(Motion, NothingMovesWhileThePauseIsOn) {
  launch();
  frames(20);
  run->pauseGame();
  // The run switches his animation off; the pause menu then idles him on its own.
  EXPECT_FALSE(animator->enabled());
  const Vec3 at = runnerPosition();
  const float walk = player->progress.fCurrentWalkSpeed;
  frames(30);
  EXPECT_EQ(runnerPosition(), at);
  EXPECT_EQ(player->progress.fCurrentWalkSpeed, walk);
}

}  // namespace
}  // namespace player_test
