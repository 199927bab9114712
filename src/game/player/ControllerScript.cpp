// The player controller's data, start-up, launch, the frame and physics-step routines and the
// small operations other controllers call. Each concern has its own file beside this one:
// ControllerScript_input (taps, swipes, keys), _lanes, _duck, _motion (the physics step and
// flight) and _hazards (stumbles, pits, the death scene).
#include "game/player/ControllerScript.h"

#include <algorithm>

#include "engine/animation/Animator.h"
#include "engine/loop/Engine.h"
#include "engine/platform/Log.h"
#include "engine/render/Camera.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Wiring.h"
#include "game/chase/CameraController.h"
#include "game/chase/EnemyController.h"
#include "game/player/PitsMainController.h"
#include "game/player/PlayerFrontColliderScript.h"
#include "game/player/PlayerSidesColliderScript.h"
#include "game/player/SwipeControls.h"
#include "game/presentation/MenuScript.h"
#include "game/presentation/SoundManager.h"
#include "game/run/InGameScript.h"
#include "game/track/CheckPointsMain.h"
#include "game/track/PatchesRandomizer.h"

namespace game {

ENGINE_DEFINE_COMPONENT(ControllerScript)

void ControllerScript::describe(engine::TypeBuilder<ControllerScript>& t) {
  using C = ControllerScript;
  t.field<&C::tPlayer>("tPlayer")
      .field<&C::tPlayerRotation>("tPlayerRotation")
      .field<&C::aPlayer>("aPlayer")
      .field<&C::tPlayerSidesCollider>("tPlayerSidesCollider")
      .field<&C::tFrontCollider>("tFrontCollider")
      .field<&C::v3BNCDefaultScale>("v3BNCDefaultScale")
      .field<&C::v3BFCDefaultScale>("v3BFCDefaultScale")
      .field<&C::fStartingWalkSpeed>("fStartingWalkSpeed")
      .field<&C::fEndingWalkSpeed>("fEndingWalkSpeed")
      .field<&C::fCurrentWalkAccleration>("fCurrentWalkAccleration")
      .field<&C::fJumpPush>("fJumpPush")
      .field<&C::fCurrentDistanceOnPath>("fCurrentDistanceOnPath")
      .field<&C::swipeControlsEnabled>("swipeControlsEnabled")
      .field<&C::fCurrentWalkSpeed>("fCurrentWalkSpeed")
      .field<&C::tCurrentAngle>("tCurrentAngle")
      .field<&C::fJumpForwardFactor>("fJumpForwardFactor")
      .field<&C::fCurrentUpwardVelocity>("fCurrentUpwardVelocity")
      .field<&C::fCurrentHeight>("fCurrentHeight")
      .field<&C::fContactPointY>("fContactPointY")
      .field<&C::bInAir>("bInAir")
      .field<&C::bJumpFlag>("bJumpFlag")
      .field<&C::bInJump>("bInJump")
      .field<&C::bInDuck>("bInDuck")
      .field<&C::bDiveFlag>("bDiveFlag")
      .field<&C::bExecuteLand>("bExecuteLand")
      .field<&C::fForwardAccleration>("fForwardAccleration")
      .field<&C::tBlobShadowPlane>("tBlobShadowPlane")
      .field<&C::CurrentDirection>("CurrentDirection")
      .field<&C::hPatchesRandomizer>("hPatchesRandomizer")
      .field<&C::hCheckPointsMain>("hCheckPointsMain")
      .field<&C::hInGameScript>("hInGameScript")
      .field<&C::hPitsMainController>("hPitsMainController")
      .field<&C::hSoundManager>("hSoundManager")
      .field<&C::hCameraController>("hCameraController")
      .field<&C::hEnemyController>("hEnemyController")
      .field<&C::hMenuScript>("hMenuScript")
      .field<&C::hPlayerFrontColliderScript>("hPlayerFrontColliderScript")
      .field<&C::hPlayerSidesColliderScript>("hPlayerSidesColliderScript")
      .field<&C::fHorizontalDistance>("fHorizontalDistance")
      .field<&C::fCurrentForwardSpeed>("fCurrentForwardSpeed")
      .field<&C::fCurrentMileage>("fCurrentMileage")
      .field<&C::fPitFallLerpValue>("fPitFallLerpValue")
      .field<&C::fPitFallForwardSpeed>("fPitFallForwardSpeed")
      .field<&C::fPitPositionX>("fPitPositionX")
      .field<&C::iDeathAnimStartTime>("iDeathAnimStartTime")
      .field<&C::iDeathAnimEndTime>("iDeathAnimEndTime")
      .field<&C::JumpAnimationFirstTime>("JumpAnimationFirstTime")
      .field<&C::HUDCamera>("HUDCamera")
      .field<&C::tPauseButton>("tPauseButton")
      .field<&C::tHUDGroup>("tHUDGroup")
      .field<&C::swipeLogic>("swipeLogic")
      .field<&C::iLanePosition>("iLanePosition")
      .field<&C::iLastLanePosition>("iLastLanePosition")
      .field<&C::bMouseReleased>("bMouseReleased")
      .field<&C::bControlsEnabled>("bControlsEnabled")
      .field<&C::directionQueue>("directionQueue")
      .field<&C::bDirectionQueueFlag>("bDirectionQueueFlag")
      .field<&C::fCurrentStrafePosition>("fCurrentStrafePosition")
      .field<&C::fSpeedMultiplier>("fSpeedMultiplier")
      .field<&C::fduck>("fduck")
      .field<&C::fLastGroundHeight>("fLastGroundHeight");
}

void ControllerScript::start() {
  // Scene content is outside input: a missing node is reported once and leaves the runner
  // inert instead of failing at the first step that would use it. References the content
  // set are kept; the others are found by the names the scene gives them.
  engine::Wiring need(*this, "the runner stays still");
  engine::SceneNode* sidesNode = need.find("PlayerSidesCollider");
  engine::SceneNode* frontNode = need.find("PlayerFrontCollider");
  hMenuScript = need.given(hMenuScript, "MenuGroup");
  hSoundManager = need.given(hSoundManager, "SoundManager");
  hEnemyController = need.given(hEnemyController, "Enemy");
  hCameraController = need.given(hCameraController, "Main Camera");
  engine::SceneNode* prisoner = need.below("PlayerRotation/PlayerMesh/Prisoner");
  HUDCamera = need.given(HUDCamera, "HUDCamera");
  tPlayer = &node();
  tPlayerRotation = need.below("PlayerRotation");
  tBlobShadowPlane = need.below("BlobShadowPlane");
  tHUDGroup = need.find("HUDMainGroup/HUDGroup");
  tPauseButton = need.find("HUDMainGroup/HUDGroup/HUDPause");

  hPatchesRandomizer = need.own(hPatchesRandomizer);
  hPlayerSidesColliderScript = need.on<PlayerSidesColliderScript>(sidesNode, "PlayerSidesCollider");
  hPlayerFrontColliderScript = need.on<PlayerFrontColliderScript>(frontNode, "PlayerFrontCollider");
  hInGameScript = need.own(hInGameScript);
  hPitsMainController = need.own(hPitsMainController);
  hCheckPointsMain = need.own(hCheckPointsMain);
  swipeLogic = need.own(swipeLogic);
  aPlayer = need.on<engine::Animator>(prisoner, "PlayerRotation/PlayerMesh/Prisoner");
  tPlayerSidesCollider = sidesNode;
  tFrontCollider = frontNode;
  sceneComplete_ = need.complete();
  if (!sceneComplete_) return;

  states_ = {aPlayer->stateId("run"),   aPlayer->stateId("jump"),   aPlayer->stateId("glide"),
             aPlayer->stateId("left"),  aPlayer->stateId("right"),  aPlayer->stateId("slide"),
             aPlayer->stateId("death"), aPlayer->stateId("stumble")};

  v3BNCDefaultScale = tFrontCollider->localScale();
  v3BFCDefaultScale = tPlayerSidesCollider->localScale();

  iLanePosition = 0;
  fCurrentDistanceOnPath = 50.0f;
  tCurrentAngle = 0.0f;
  fCurrentUpwardVelocity = 0.0f;
  fCurrentHeight = 0.0f;
  directionQueue = SwipeDirection::Null;
  bInAir = false;
  bJumpFlag = false;
  bInJump = false;
  bDirectionQueueFlag = false;
  fPitPositionX = 0.0f;
  iDeathAnimStartTime = 0;
  fCurrentMileage = 0.0f;
  fPitFallLerpValue = 0.0f;
  fPitFallForwardSpeed = 0.0f;
  fCurrentWalkSpeed = fStartingWalkSpeed;
  // Until the first step on the ground, the runner's start height stands for that ground.
  fLastGroundHeight = tPlayer->position().y - 0.6f;

  togglePlayerAnimation(false);
  hSoundManager->stopSound(CharacterSounds::Footsteps);
}

void ControllerScript::launchGame() {
  if (!sceneComplete_) return;
  hEnemyController->launchEnemy();
  togglePlayerAnimation(true);
  aPlayer->setSpeed(animationSpeed());
  aPlayer->play(states_.run);
  hSoundManager->playSound(CharacterSounds::Footsteps);
}

void ControllerScript::update() {
  if (!sceneComplete_ || hInGameScript->isGamePaused()) return;
  if (hInGameScript->isEnergyZero() && DeathScene()) return;
  getClicks();
  if (bControlsEnabled) SwipeMovementControl();
}

void ControllerScript::fixedUpdate() {
  if (!sceneComplete_ || hInGameScript->isGamePaused()) return;
  stepMotion();
  aPlayer->setSpeed(animationSpeed());
}

void ControllerScript::animateFlight() {
  if (bInAir) {
    if (JumpAnimationFirstTime && bInJump) {
      aPlayer->play(states_.jump);
      bInDuck = false;
      JumpAnimationFirstTime = false;
      aPlayer->crossFade(states_.jump, 0.1f);
    }
  } else if (bExecuteLand) {
    events_.raise(RunnerEvent::Landed);
    JumpAnimationFirstTime = true;
    bExecuteLand = false;
  }
}

float ControllerScript::animationSpeed() const {
  return engine::clamp(fCurrentWalkSpeed / fStartingWalkSpeed / 1.1f, 0.8f, 1.2f);
}

float ControllerScript::getCurrentMileage() const {
  return fCurrentMileage;
}

float ControllerScript::getCurrentForwardSpeed() const {
  return fCurrentForwardSpeed;
}

int32_t ControllerScript::getCurrentLane() const {
  return iLanePosition;
}

float ControllerScript::getCurrentPlayerRotation() const {
  return tCurrentAngle;
}

float ControllerScript::getCurrentWalkSpeed() const {
  return fCurrentWalkSpeed;
}

bool ControllerScript::isInAir() const {
  return bInAir || bJumpFlag || bInJump || bDiveFlag;
}

void ControllerScript::setCurrentDistanceOnPath(float iValue) {
  fCurrentDistanceOnPath = iValue;
}

void ControllerScript::setPitFallLerpValue(float iValue) {
  fPitFallLerpValue = iValue;
}

void ControllerScript::setPitFallForwardSpeed(float iValue) {
  fPitFallForwardSpeed = iValue;
}

void ControllerScript::togglePlayerAnimation(bool bValue) {
  if (!sceneComplete_) return;
  aPlayer->setEnabled(bValue);
}

}  // namespace game
