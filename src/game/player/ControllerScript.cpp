// The player controller's field list, start-up, launch, the frame and physics-step routines
// and the small operations other controllers call. Each concern's scene work has its own file
// beside this one: ControllerScript_input (taps, swipes, keys), _lanes, _duck, _motion (the
// physics step and flight) and _hazards (stumbles, pits, the death scene); its state and rules
// live in the Runner* objects the controller owns.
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
  // A field with two member pointers is reached through one of the state objects, so the value is
  // stored only there. The key strings are independent of the member names: rules.strafeSpeed is
  // listed as "fSpeedMultiplier" and rules.laneSteering as "swipeControlsEnabled". Renaming a
  // member therefore must not change its key, odd spellings included.
  t.field<&C::tPlayer>("tPlayer")
      .field<&C::tPlayerRotation>("tPlayerRotation")
      .field<&C::aPlayer>("aPlayer")
      .field<&C::tPlayerSidesCollider>("tPlayerSidesCollider")
      .field<&C::tFrontCollider>("tFrontCollider")
      .field<&C::duck, &RunnerDuck::v3BNCDefaultScale>("v3BNCDefaultScale")
      .field<&C::duck, &RunnerDuck::v3BFCDefaultScale>("v3BFCDefaultScale")
      .field<&C::rules, &RunnerRules::startingWalkSpeed>("fStartingWalkSpeed")
      .field<&C::rules, &RunnerRules::endingWalkSpeed>("fEndingWalkSpeed")
      .field<&C::rules, &RunnerRules::walkAcceleration>("fCurrentWalkAccleration")
      .field<&C::rules, &RunnerRules::jumpPush>("fJumpPush")
      .field<&C::progress, &RunnerProgress::fCurrentDistanceOnPath>("fCurrentDistanceOnPath")
      .field<&C::rules, &RunnerRules::laneSteering>("swipeControlsEnabled")
      .field<&C::progress, &RunnerProgress::fCurrentWalkSpeed>("fCurrentWalkSpeed")
      .field<&C::progress, &RunnerProgress::tCurrentAngle>("tCurrentAngle")
      .field<&C::progress, &RunnerProgress::fJumpForwardFactor>("fJumpForwardFactor")
      .field<&C::flight, &RunnerFlight::fCurrentUpwardVelocity>("fCurrentUpwardVelocity")
      .field<&C::flight, &RunnerFlight::fCurrentHeight>("fCurrentHeight")
      .field<&C::flight, &RunnerFlight::fContactPointY>("fContactPointY")
      .field<&C::flight, &RunnerFlight::bInAir>("bInAir")
      .field<&C::flight, &RunnerFlight::bJumpFlag>("bJumpFlag")
      .field<&C::flight, &RunnerFlight::bInJump>("bInJump")
      .field<&C::duck, &RunnerDuck::bInDuck>("bInDuck")
      .field<&C::flight, &RunnerFlight::bDiveFlag>("bDiveFlag")
      .field<&C::flight, &RunnerFlight::bExecuteLand>("bExecuteLand")
      .field<&C::progress, &RunnerProgress::fForwardAccleration>("fForwardAccleration")
      .field<&C::tBlobShadowPlane>("tBlobShadowPlane")
      .field<&C::progress, &RunnerProgress::CurrentDirection>("CurrentDirection")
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
      .field<&C::lanes, &RunnerLanes::fHorizontalDistance>("fHorizontalDistance")
      .field<&C::progress, &RunnerProgress::fCurrentForwardSpeed>("fCurrentForwardSpeed")
      .field<&C::progress, &RunnerProgress::fCurrentMileage>("fCurrentMileage")
      .field<&C::hazards, &RunnerHazards::fPitFallLerpValue>("fPitFallLerpValue")
      .field<&C::hazards, &RunnerHazards::fPitFallForwardSpeed>("fPitFallForwardSpeed")
      .field<&C::hazards, &RunnerHazards::fPitPositionX>("fPitPositionX")
      .field<&C::hazards, &RunnerHazards::iDeathAnimStartTime>("iDeathAnimStartTime")
      .field<&C::hazards, &RunnerHazards::iDeathAnimEndTime>("iDeathAnimEndTime")
      .field<&C::flight, &RunnerFlight::JumpAnimationFirstTime>("JumpAnimationFirstTime")
      .field<&C::HUDCamera>("HUDCamera")
      .field<&C::tPauseButton>("tPauseButton")
      .field<&C::tHUDGroup>("tHUDGroup")
      .field<&C::swipeLogic>("swipeLogic")
      .field<&C::lanes, &RunnerLanes::iLanePosition>("iLanePosition")
      .field<&C::lanes, &RunnerLanes::iLastLanePosition>("iLastLanePosition")
      .field<&C::controls, &RunnerControls::bMouseReleased>("bMouseReleased")
      .field<&C::controls, &RunnerControls::bControlsEnabled>("bControlsEnabled")
      .field<&C::controls, &RunnerControls::directionQueue>("directionQueue")
      .field<&C::controls, &RunnerControls::bDirectionQueueFlag>("bDirectionQueueFlag")
      .field<&C::lanes, &RunnerLanes::fCurrentStrafePosition>("fCurrentStrafePosition")
      .field<&C::rules, &RunnerRules::strafeSpeed>("fSpeedMultiplier")
      .field<&C::duck, &RunnerDuck::fduck>("fduck")
      .field<&C::flight, &RunnerFlight::fLastGroundHeight>("fLastGroundHeight");
}

void ControllerScript::start() {
  // Scene content is outside input: a missing node is reported once and leaves the runner
  // inert instead of failing at the first step that would use it. References the content
  // set are kept; the others are found by the names the scene gives them.
  engine::Wiring need(*this, "the runner stays still");
  // The two sensor nodes are kept in locals first because their collider scripts are fetched from
  // them further down.
  engine::SceneNode* sidesNode = need.find("PlayerSidesCollider");
  engine::SceneNode* frontNode = need.find("PlayerFrontCollider");
  hMenuScript = need.given(hMenuScript, "MenuGroup");
  hSoundManager = need.given(hSoundManager, "SoundManager");
  hEnemyController = need.given(hEnemyController, "Enemy");
  hCameraController = need.given(hCameraController, "Main Camera");
  // The node that carries the runner's animator; only the animator is kept, in aPlayer.
  engine::SceneNode* prisoner = need.below("PlayerRotation/PlayerMesh/Prisoner");
  HUDCamera = need.given(HUDCamera, "HUDCamera");
  // The runner is this component's own node, so it needs no lookup and cannot be missing.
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
  // The one flag that launchGame, update, fixedUpdate and togglePlayerAnimation test before
  // touching any collaborator. Returning here also keeps the lines below from using a null
  // animator, sensor or sound manager.
  sceneComplete_ = need.complete();
  if (!sceneComplete_) return;

  // Filled by position, so the names must stay in the order in which AnimationStates declares its
  // members: run, jump, glide, left, right, slide, death, stumble. Swapping two would play the
  // wrong animation with no error at build time.
  states_ = {aPlayer->stateId("run"),   aPlayer->stateId("jump"),   aPlayer->stateId("glide"),
             aPlayer->stateId("left"),  aPlayer->stateId("right"),  aPlayer->stateId("slide"),
             aPlayer->stateId("death"), aPlayer->stateId("stumble")};

  // Taken at start, while the sensors still have the size the scene gave them. Ducking halves
  // them, so the full size has to be remembered before the first duck.
  duck.keepScales(tFrontCollider->localScale(), tPlayerSidesCollider->localScale());
  // Only running state is put back from here on. The rules object is left alone, since it holds
  // what content sets, and the walk speed begins at its starting value.
  lanes.iLanePosition = 0;
  progress.reset(rules.startingWalkSpeed);
  // The runner's present height in the scene is handed over as the height the flight state begins
  // from.
  flight.reset(tPlayer->position().y);
  controls.reset();
  hazards.reset();

  // The runner stands still and silent until launchGame switches the animator and the footsteps
  // on. This call has to come after sceneComplete_ is set, because togglePlayerAnimation does
  // nothing before that.
  togglePlayerAnimation(false);
  hSoundManager->stopSound(CharacterSounds::Footsteps);
}

// Starts the run: the chaser begins closing in, then the animator is switched on before it is
// given a speed and the run state, undoing the standstill that start left behind.
void ControllerScript::launchGame() {
  if (!sceneComplete_) return;
  hEnemyController->launchEnemy();
  togglePlayerAnimation(true);
  aPlayer->setSpeed(progress.animationSpeed(rules.startingWalkSpeed));
  aPlayer->play(states_.run);
  hSoundManager->playSound(CharacterSounds::Footsteps);
}

// Frame work is input and the death scene; movement belongs to fixedUpdate. While the game is
// paused neither is touched, so a death scene under way does not advance from here either.
void ControllerScript::update() {
  if (!sceneComplete_ || hInGameScript->isGamePaused()) return;
  // DeathScene is called again on each unpaused frame once the energy is gone, and answers false
  // while it still plays. Until it answers true the frame carries on to the input below. With
  // energy left, the short circuit keeps it from being called at all.
  if (hInGameScript->isEnergyZero() && DeathScene()) return;
  getClicks();
  // Only swipes and keys depend on this flag; getClicks above runs even while the controls are
  // disabled.
  if (controls.bControlsEnabled) SwipeMovementControl();
}

// Energy is not tested here, so motion steps go on while update plays the death scene; only a
// pause or an incomplete scene stops them.
void ControllerScript::fixedUpdate() {
  if (!sceneComplete_ || hInGameScript->isGamePaused()) return;
  stepMotion();
  // Set after the motion step, so the animation pace matches the progress state this step has just
  // left, measured against the starting walk speed.
  aPlayer->setSpeed(progress.animationSpeed(rules.startingWalkSpeed));
}

void ControllerScript::animateFlight() {
  // The cue is taken once per call and acted on here, so a second call to takeCue elsewhere could
  // compete with this one for it.
  switch (flight.takeCue()) {
    case FlightCue::JumpBegan:
      aPlayer->play(states_.jump);
      // A jump ends a duck in progress: the jump animation replaces the slide, so the duck state
      // must not outlast it.
      duck.bInDuck = false;
      aPlayer->crossFade(states_.jump, 0.1f);
      break;
    case FlightCue::Landed:
      // No animation is started here on landing; the controller only announces it, and whoever
      // follows events() reacts.
      events_.raise(RunnerEvent::Landed);
      break;
    case FlightCue::None:
      break;
  }
}

float ControllerScript::getCurrentMileage() const {
  return progress.fCurrentMileage;
}

float ControllerScript::getCurrentForwardSpeed() const {
  return progress.fCurrentForwardSpeed;
}

// Start sets this to 0, and a lane change moves one lane at a time, right as +1 and left as -1.
int32_t ControllerScript::getCurrentLane() const {
  return lanes.iLanePosition;
}

// The path heading held in the progress state, not an angle read back from the tPlayerRotation
// node, which is zeroed during the death scene.
float ControllerScript::getCurrentPlayerRotation() const {
  return progress.tCurrentAngle;
}

float ControllerScript::getCurrentWalkSpeed() const {
  return progress.fCurrentWalkSpeed;
}

// Asks the flight state for its own answer instead of reading one of its flags, so the rule for
// being in the air stays in one place.
bool ControllerScript::isInAir() const {
  return flight.isInAir();
}

// Writes straight into the progress state with no range check, so the caller must pass a value
// that fits the current path. It needs no scene node and therefore works even when the wiring
// failed.
void ControllerScript::setCurrentDistanceOnPath(float iValue) {
  progress.fCurrentDistanceOnPath = iValue;
}

// Like the forward speed setter below, this stores the value unchecked in the hazard state. Start
// resets that state, so a value set before start does not survive it.
void ControllerScript::setPitFallLerpValue(float iValue) {
  hazards.fPitFallLerpValue = iValue;
}

void ControllerScript::setPitFallForwardSpeed(float iValue) {
  hazards.fPitFallForwardSpeed = iValue;
}

// The guard matters because other controllers can call this before start has run or after its
// wiring failed, when aPlayer may still be null.
void ControllerScript::togglePlayerAnimation(bool bValue) {
  if (!sceneComplete_) return;
  aPlayer->setEnabled(bValue);
}

}  // namespace game
