// The follow camera: where it settles behind the runner's mesh, its heading with the rough
// 57.3 divisor, the shake table and decay, the run-lost view, and what it does before launch
// and while paused.
#include <gtest/gtest.h>

#include <cmath>

#include "ChaseScene.h"
#include "engine/platform/Log.h"

namespace chase_test {
namespace {

using Camera = ChaseScene;

TEST_F(Camera, SettlesBehindAndAboveTheMeshAtHeadingZero) {
  player->setPosition({500.0f, 3.0f, 16.0f});
  camera->launchGame();
  // The camera eases toward its place, so many steps are needed before the exact values can be
  // compared. At the end it stands at m.x - 35 - 10, which is 45 behind the mesh.
  step(600);
  const Vec3 m = mesh->position();
  const Vec3 c = cameraNode->position();
  EXPECT_NEAR(camera->fCameraDistance, 35.0f, 0.01f);
  EXPECT_NEAR(c.x, m.x - camera->fCameraDistance - 10.0f, 1e-3f);
  EXPECT_NEAR(c.y, m.y + 35.0f, 1e-3f);
  EXPECT_NEAR(c.z, m.z, 1e-3f);
  // The camera's own angle is 90 minus the runner's heading: 90 at heading 0, and 0 at heading 90
  // in the next test.
  EXPECT_NEAR(camera->fCurrentCamDir, 90.0f, 1e-3f);
  const Vec3 e = cameraNode->localEulerAngles();
  EXPECT_NEAR(e.x, 22.0f, 1e-3f);  // the tilt placed in the scene
  EXPECT_NEAR(e.y, 90.0f, 1e-3f);
}

TEST_F(Camera, AtHeadingNinetySitsAlongMinusZWithTheRoughDivisor) {
  runner->progress.tCurrentAngle = 90.0f;
  camera->launchGame();
  step();
  // 90 / 57.3 is 1.570681, slightly less than a quarter turn of 1.570796. The cosine is therefore
  // about 0.000116 and not zero, and the direction is its negative.
  EXPECT_NEAR(camera->v3CamDirection.x, -0.000116f, 1e-6f);
  EXPECT_EQ(camera->v3CamDirection.y, 0.0f);
  EXPECT_NEAR(camera->v3CamDirection.z, -1.0f, 1e-6f);
  step(600);
  EXPECT_NEAR(camera->fCurrentCamDir, 0.0f, 1e-3f);
  const Vec3 m = mesh->position();
  const Vec3 c = cameraNode->position();
  EXPECT_NEAR(c.z, m.z - camera->fCameraDistance, 1e-3f);
  // The small x direction times a distance of 35 gives about -0.004, more than the tolerance, so
  // it cannot be left out here.
  EXPECT_NEAR(c.x, m.x + camera->v3CamDirection.x * camera->fCameraDistance - 10.0f, 1e-3f);
}

TEST_F(Camera, AStumbleShakeDecaysByTheStepAndEndsBelowOneHundredth) {
  camera->launchGame();
  step(600);
  camera->setCameraShakeImpulseValue(1);
  EXPECT_EQ(camera->fCamShakeImpulse, 1.0f);
  const Vec3 m = mesh->position();
  const float onPathX = m.x - camera->fCameraDistance - 10.0f;
  step();
  EXPECT_NEAR(camera->fCamShakeImpulse, 0.92f, 1e-6f);
  Vec3 c = cameraNode->position();
  EXPECT_NEAR(c.x, onPathX, 1e-3f);  // x is never shaken
  // The shaken offset varies, so only its bound is checked. The amplitude started at 1, hence at
  // most 1 either way.
  EXPECT_LE(std::fabs(c.y - (m.y + 35.0f)), 1.0f);
  EXPECT_LE(std::fabs(c.z - m.z), 1.0f);
  step();
  EXPECT_NEAR(camera->fCamShakeImpulse, 0.8464f, 1e-6f);
  // Two steps have already been taken above. Inside the loop each remaining amplitude must be at
  // least 0.01, so the value drops from there straight to 0. The limit of 1000 keeps a shake that
  // never ends from hanging the test.
  int steps = 2;
  while (camera->fCamShakeImpulse > 0.0f && steps < 1000) {
    EXPECT_GE(camera->fCamShakeImpulse, 0.01f);
    step();
    ++steps;
  }
  EXPECT_EQ(steps, 56);  // 0.92^55 is just above 0.01, 0.92^56 below
  step();
  c = cameraNode->position();
  EXPECT_NEAR(c.y, m.y + 35.0f, 1e-3f);  // pulled straight back onto its path
  EXPECT_NEAR(c.z, m.z, 1e-3f);
}

// Starting from 0.5 shows that a code replaces the amplitude and does not add to it: code 1 gives
// 1.0, not 1.5. Codes outside 1 to 5 leave the 0.5 alone.
struct ShakeCase {
  int code;
  float amplitude;  // after the call, starting from 0.5
};

class ShakeCodes : public ChaseScene, public ::testing::WithParamInterface<ShakeCase> {};

TEST_P(ShakeCodes, SetTheirAmplitudeAfreshOrAreIgnored) {
  camera->fCamShakeImpulse = 0.5f;
  camera->setCameraShakeImpulseValue(GetParam().code);
  EXPECT_FLOAT_EQ(camera->fCamShakeImpulse, GetParam().amplitude);
}

INSTANTIATE_TEST_SUITE_P(Table, ShakeCodes,
                         ::testing::Values(ShakeCase{-1, 0.5f}, ShakeCase{0, 0.5f},
                                           ShakeCase{1, 1.0f}, ShakeCase{2, 2.0f},
                                           ShakeCase{3, 1.3f}, ShakeCase{4, 1.5f},
                                           ShakeCase{5, 1.3f}, ShakeCase{6, 0.5f}));

TEST_F(Camera, TheRunIsLostOnlyInTheFirstUnpausedFrameWithNoEnergy) {
  camera->launchGame();
  step(100);
  // Energy is already 0 during these 20 paused steps, yet the state must not change. The first
  // step after the pause is enough to lose the run.
  run->bGamePaused = true;
  run->CurrentEnergy = 0;
  step(20);
  EXPECT_EQ(camera->iCameraState, game::CameraState::Running);
  run->bGamePaused = false;
  step();
  EXPECT_EQ(camera->iCameraState, game::CameraState::RunLost);
}

TEST_F(Camera, TheLostViewDropsTheOffsetsAndRisesThirtyAboveAlongTheHeading) {
  camera->launchGame();
  step(600);
  run->CurrentEnergy = 0;
  step();  // the frame that notices
  step();  // the first step in the lost view
  const Vec3 m = mesh->position();
  Vec3 c = cameraNode->position();
  EXPECT_EQ(camera->fCameraLerpValue, 60.0f);
  // The extra 10 behind is gone and the height is 30, not 35. The distance has only begun to ease
  // toward 60, so its current value is used.
  EXPECT_NEAR(c.x, m.x - camera->fCameraDistance, 1e-3f);
  EXPECT_NEAR(c.y, m.y + 30.0f, 1e-3f);
  EXPECT_NEAR(c.z, m.z, 1e-3f);
  // Halfway from 22 to 40 is 31. It is reached in the first step and is still 31 after 400 more.
  EXPECT_NEAR(cameraNode->localEulerAngles().x, 22.0f + (40.0f - 22.0f) * 0.5f, 1e-3f);
  step(400);
  EXPECT_NEAR(camera->fCameraDistance, 60.0f, 0.05f);
  EXPECT_NEAR(cameraNode->localEulerAngles().x, 31.0f, 1e-3f);  // no build-up over the steps
  EXPECT_EQ(camera->iCameraState, game::CameraState::RunLost);
}

TEST_F(Camera, BeforeLaunchItStaysPutButKeepsEasingItsDistanceAndHeadingWhilePaused) {
  run->bGamePaused = true;
  runner->progress.tCurrentAngle = 30.0f;
  const Vec3 at = cameraNode->position();
  step(50);
  EXPECT_EQ(cameraNode->position(), at);
  // 0.97 is the share of the distance left after each step, so about 6.3 of the 30 remain. The
  // exponent counts one easing more than the 50 steps made here.
  EXPECT_NEAR(camera->fCameraDistance, 30.0f * std::pow(0.97f, 51.0f), 0.01f);
  // With the runner at 30 the angle eases from 90 toward 60 and must lie between them.
  EXPECT_LT(camera->fCurrentCamDir, 90.0f);
  EXPECT_GT(camera->fCurrentCamDir, 60.0f);
  // Launched from close in, it pulls back toward 35 from the step after the one that sets the
  // new target.
  camera->launchGame();
  step();
  EXPECT_EQ(camera->fCameraLerpValue, 35.0f);
  // Taken after the step that sets the new target, because the distance grows only from the next
  // step on. It must then rise every time without passing 35.
  float last = camera->fCameraDistance;
  for (int i = 0; i < 100; ++i) {
    step();
    EXPECT_GT(camera->fCameraDistance, last);
    last = camera->fCameraDistance;
  }
  EXPECT_LT(last, 35.0f);
}

TEST(CameraContent, AMissingRunnerMeshIsReportedAndTheCameraStaysPut) {
  testing_support::TempDir dir;
  engine::Engine e(std::make_unique<engine::ContentLibrary>(dir.path()));
  app::registerGameComponents();
  engine::CaptureLog log;
  // The player has its runner but no mesh below it. The first frame reports this, and the later
  // launch, shake and frames must leave the camera exactly where it was placed.
  e.scene().createNode("Player").addComponent<Runner>();
  auto& node = e.scene().createNode("Main Camera");
  node.setPosition({1.0f, 2.0f, 3.0f});
  auto& camera = node.addComponent<game::CameraController>();
  e.runFrame(0.02);
  EXPECT_TRUE(log.contains("CameraController on Main Camera"));
  camera.launchGame();
  camera.setCameraShakeImpulseValue(2);
  for (int i = 0; i < 10; ++i) e.runFrame(0.02);
  EXPECT_EQ(node.position(), Vec3(1.0f, 2.0f, 3.0f));
}

}  // namespace
}  // namespace chase_test
