// The follow logic runs every physics step, paused or not, so the camera keeps easing its
// heading and distance behind the menus. Its x is set directly and only y and z are smoothed,
// so the shake offsets (y and z only) are pulled back by the next step.
#include "game/chase/CameraController.h"

#include <cmath>

#include "engine/loop/Engine.h"
#include "engine/platform/Log.h"
#include "engine/platform/Random.h"
#include "game/player/ControllerScript.h"
#include "game/run/InGameScript.h"

namespace game {

namespace {
// Shake amplitudes by impulse code 1 to 5.
constexpr float kShakeAmplitudes[] = {1.0f, 2.0f, 1.3f, 1.5f, 1.3f};
}  // namespace

// Places a camera relative to the player's mesh from a heading, a distance and a state. start
// looks up the collaborators, and without all of them update and fixedUpdate do nothing. update
// watches for the lost run, while CameraMain does the movement in the physics step: it eases
// distance and heading, positions the camera for the current state, then adds the shake.
// launchGame and setCameraShakeImpulseValue just store values that the next step picks up.
ENGINE_DEFINE_COMPONENT(CameraController)

void CameraController::describe(engine::TypeBuilder<CameraController>& t) {
  t.field<&CameraController::tCamera>("tCamera")
      .field<&CameraController::tPlayerMesh>("tPlayerMesh")
      .field<&CameraController::hInGameScript>("hInGameScript")
      .field<&CameraController::hControllerScript>("hControllerScript")
      .field<&CameraController::fCameraLerpValue>("fCameraLerpValue")
      .field<&CameraController::fCameraDistance>("fCameraDistance")
      .field<&CameraController::v3CamDirection>("v3CamDirection")
      .field<&CameraController::fCurrentCamDir>("fCurrentCamDir")
      .field<&CameraController::fCameraRotationX>("fCameraRotationX")
      .field<&CameraController::fCameraRotationZ>("fCameraRotationZ")
      .field<&CameraController::fCameraPositionY>("fCameraPositionY")
      .field<&CameraController::fCameraPositionX>("fCameraPositionX")
      .field<&CameraController::iCameraState>("iCameraState")
      .field<&CameraController::fCamShakeImpulse>("fCamShakeImpulse")
      .field<&CameraController::fShakeScale>("fShakeScale");
}

void CameraController::start() {
  tCamera = &node();
  engine::SceneNode* player = scene().find("Player");
  if (player) {
    tPlayerMesh = player->find("PlayerRotation/PlayerMesh");
    hInGameScript = player->getComponent<InGameScript>();
    hControllerScript = player->getComponent<ControllerScript>();
  }
  // Scene content is outside input: what is missing is named once, and the camera then stays
  // where the scene put it instead of failing at its first step.
  sceneComplete_ = tPlayerMesh && hInGameScript && hControllerScript;
  if (!sceneComplete_)
    engine::Log::print("CameraController on ", node().path(),
                       ": the scene needs \"Player\" with InGameScript, ControllerScript and "
                       "\"PlayerRotation/PlayerMesh\"; the camera stays still");
  // Tilt and roll are captured once because CameraMain rewrites all three angles each step and
  // needs the placed values to put back.
  const engine::Vec3 e = tCamera->localEulerAngles();
  fCameraRotationX = e.x;
  fCameraRotationZ = e.z;
  iCameraState = CameraState::BeforeLaunch;
  fCamShakeImpulse = 0.0f;
}

void CameraController::update() {
  if (!sceneComplete_) return;
  // Tested every frame, so while the energy stays at zero in an unpaused game this overrides a
  // launchGame call. Once set, the state lasts until launchGame or start changes it.
  if (!hInGameScript->isGamePaused() && hInGameScript->isEnergyZero())
    iCameraState = CameraState::RunLost;
}

void CameraController::fixedUpdate() {
  if (sceneComplete_) CameraMain();
}

void CameraController::launchGame() {
  iCameraState = CameraState::Running;
}

void CameraController::setCameraShakeImpulseValue(int iShakeValue) {
  // An unknown code returns before the table lookup, which keeps the index within 0 to 4 and
  // leaves a running shake untouched.
  if (iShakeValue < 1 || iShakeValue > 5) return;
  fCamShakeImpulse = kShakeAmplitudes[iShakeValue - 1];
}

void CameraController::CameraMain() {
  const float dt = engine().clock().deltaTime();
  const float r = hControllerScript->getCurrentPlayerRotation();
  // The state branches below set the target after this line, so a new target takes effect one step
  // later. Before launch the distance already eases toward 0 although no position is set from it,
  // which is why the camera pulls back when the run starts.
  fCameraDistance = engine::lerp(fCameraDistance, fCameraLerpValue, dt * 1.5f);
  fCurrentCamDir = engine::lerp(fCurrentCamDir, 90.0f - r, dt * 4.0f);
  tCamera->setLocalEulerAngles({fCameraRotationX, fCurrentCamDir, fCameraRotationZ});
  v3CamDirection =
      rotateAlongY({-1.0f, 0.0f, 0.0f}, -hControllerScript->getCurrentPlayerRotation());

  const engine::Vec3 mesh = tPlayerMesh->position();
  if (iCameraState == CameraState::Running) {
    fCameraLerpValue = 35.0f;
    engine::Vec3 p = tCamera->position();
    // With the mesh at x 100, rotation 0 and distance 35, the direction is (-1, 0, 0) and x
    // becomes 100 - 35 - 10 = 55.
    p.x = mesh.x + v3CamDirection.x * fCameraDistance + fCameraPositionX;
    p.z = engine::lerp(p.z, mesh.z + v3CamDirection.z * fCameraDistance, dt * 50.0f);
    p.y = engine::lerp(p.y, mesh.y + fCameraPositionY, dt * 70.0f);
    tCamera->setPosition(p);
  } else if (iCameraState == CameraState::RunLost) {
    fCameraLerpValue = 60.0f;
    engine::Vec3 p = mesh + v3CamDirection * fCameraDistance;
    p.y += 30.0f;
    tCamera->setPosition(p);
    const engine::Vec3 e = tCamera->localEulerAngles();
    // The tilt was reset to fCameraRotationX earlier in this step, so the blend does not build up
    // over steps: a placed tilt of 20 with a step of 0.02 s gives 30 each time.
    tCamera->setLocalEulerAngles({engine::lerp(e.x, 40.0f, dt * 25.0f), e.y, e.z});
  }

  // Runs last so that the offsets land on top of the position chosen above.
  if (fCamShakeImpulse > 0.0f) shakeCamera();
}

// For (-1, 0, 0) and -90 degrees the result is about (0, 0, -1): a player rotation of 90 puts the
// camera on the negative z side.
engine::Vec3 CameraController::rotateAlongY(engine::Vec3 inputVector, float angletoRotate) const {
  const float a = angletoRotate / 57.3f;
  return {std::cos(a) * inputVector.x - std::sin(-a) * inputVector.z, 0.0f,
          std::sin(-a) * inputVector.x + std::cos(a) * inputVector.z};
}

void CameraController::shakeCamera() {
  engine::Vec3 p = tCamera->position();
  p.y += engine::Random::range(-fCamShakeImpulse, fCamShakeImpulse) * fShakeScale;
  p.z += engine::Random::range(-fCamShakeImpulse, fCamShakeImpulse) * fShakeScale;
  tCamera->setPosition(p);
  // Each step removes 4 × dt of the amplitude: at 0.02 s, 2.0 becomes 1.84. Such decay only
  // approaches zero, so the cutoff below ends the shake.
  fCamShakeImpulse = fCamShakeImpulse + engine().clock().deltaTime() * fCamShakeImpulse * -4.0f;
  if (fCamShakeImpulse < 0.01f) fCamShakeImpulse = 0.0f;
}

}  // namespace game
