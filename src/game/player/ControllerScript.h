// The runner's controller on "Player": forward speed and path following, ground probe and
// flight, lanes, jumps, ducks and dives from swipes and keys, the pause-button tap, the shadow
// and the two sensors, stumbles, pits and the death scene. The run controller, the track, the
// chaser and the camera call into it; the HUD and the sound follow its events().
#pragma once

#include <cstdint>

#include "engine/animation/AnimatorStateId.h"
#include "engine/math/Vec3.h"
#include "engine/physics/RayHit.h"
#include "engine/scene/Component.h"
#include "game/player/PlayerEnums.h"
#include "game/player/RunnerEvents.h"
#include "game/player/RunnerInput.h"
#include "game/player/RunnerMotion.h"

namespace engine {
class Animator;
class Camera;
}  // namespace engine

namespace game {

class CameraController;
class CheckPointsMain;
class EnemyController;
class InGameScript;
class MenuScript;
class PatchesRandomizer;
class PitsMainController;
class PlayerFrontColliderScript;
class PlayerSidesColliderScript;
class SoundManager;
class SwipeControls;

class ControllerScript : public engine::Component {
  ENGINE_COMPONENT(ControllerScript)

 public:
  engine::SceneNode* tPlayer = nullptr;
  // Turned to the path's heading; zeroed during the death scene.
  engine::SceneNode* tPlayerRotation = nullptr;
  // The animator of "PlayerRotation/PlayerMesh/Prisoner".
  engine::Animator* aPlayer = nullptr;
  engine::SceneNode* tPlayerSidesCollider = nullptr;
  engine::SceneNode* tFrontCollider = nullptr;
  // The front and the side sensor's local scales at start, restored when a duck ends.
  engine::Vec3 v3BNCDefaultScale;
  engine::Vec3 v3BFCDefaultScale;
  // Walk speeds in units per second, growth in units per second per second.
  float fStartingWalkSpeed = 150.0f;
  float fEndingWalkSpeed = 230.0f;
  float fCurrentWalkAccleration = 0.5f;
  // Upward speed at take-off and bound of the vertical speed, units per second.
  float fJumpPush = 185.0f;
  // Distance along the current patch's path, world units.
  float fCurrentDistanceOnPath = 50.0f;
  // True: three lanes by swipes and keys; false: steering by tilt.
  bool swipeControlsEnabled = true;
  float fCurrentWalkSpeed = 150.0f;
  // The path's heading, degrees.
  float tCurrentAngle = 0.0f;
  // Forward-speed boost while jumping, about 1.33 at 150.
  float fJumpForwardFactor = 0.0f;
  // Vertical speed in units per second and world height while in the air.
  float fCurrentUpwardVelocity = 0.0f;
  float fCurrentHeight = 0.0f;
  // Height of the ground below, or -10000 when there is none.
  float fContactPointY = 0.0f;
  bool bInAir = false;
  bool bJumpFlag = false;  // take-off at the next physics step
  bool bInJump = false;
  bool bInDuck = false;
  bool bDiveFlag = false;
  bool bExecuteLand = false;  // the landing sound is due on the ground
  // 2 on the ground, 1 in the air: how fast the forward speed approaches its target.
  float fForwardAccleration = 0.0f;
  engine::SceneNode* tBlobShadowPlane = nullptr;
  // The path's direction at the runner, horizontal parts in x and z.
  engine::Vec3 CurrentDirection;
  PatchesRandomizer* hPatchesRandomizer = nullptr;
  CheckPointsMain* hCheckPointsMain = nullptr;
  InGameScript* hInGameScript = nullptr;
  PitsMainController* hPitsMainController = nullptr;
  SoundManager* hSoundManager = nullptr;
  CameraController* hCameraController = nullptr;
  EnemyController* hEnemyController = nullptr;
  MenuScript* hMenuScript = nullptr;
  PlayerFrontColliderScript* hPlayerFrontColliderScript = nullptr;
  PlayerSidesColliderScript* hPlayerSidesColliderScript = nullptr;
  // The last ground probe or pit confirmation probe.
  engine::RayHit hitInfo;
  // Lateral offset from the path, -20 to 20 world units.
  float fHorizontalDistance = 0.0f;
  // Distance advanced along the path per physics step.
  float fCurrentForwardSpeed = 0.5f;
  // Total distance run / 12.
  float fCurrentMileage = 0.0f;
  // Game time at which the pit fall began, and the forward speed then.
  float fPitFallLerpValue = 0.0f;
  float fPitFallForwardSpeed = 0.0f;
  // World x compared in the pit branch of the forward speed; nothing changes it.
  float fPitPositionX = 0.0f;
  // Whole second at which the death scene began (0: not begun), and its length in seconds.
  int32_t iDeathAnimStartTime = 0;
  int32_t iDeathAnimEndTime = 3;
  bool JumpAnimationFirstTime = true;
  engine::Camera* HUDCamera = nullptr;
  engine::SceneNode* tPauseButton = nullptr;
  engine::SceneNode* tHUDGroup = nullptr;
  SwipeControls* swipeLogic = nullptr;
  // Target lane -1 left, 0 middle, 1 right; and the lane before the last change.
  int32_t iLanePosition = 0;
  int32_t iLastLanePosition = 0;
  bool bMouseReleased = true;
  bool bControlsEnabled = true;
  SwipeDirection directionQueue = SwipeDirection::Null;
  bool bDirectionQueueFlag = false;
  // Where the runner is across the track in lane units, -1 to 1.
  float fCurrentStrafePosition = 0.0f;
  float fSpeedMultiplier = 5.0f;  // lane units per second
  // The minimum duck time has run out.
  bool fduck = true;
  // World height of the ground the runner last stood on; a fall more than kLostFallDepth
  // below it with nothing underneath counts as a pit.
  float fLastGroundHeight = 0.0f;

  // A descent this far below the last ground stood on, with no ground below, is a pit fall.
  static constexpr float kLostFallDepth = 20.0f;

  static void describe(engine::TypeBuilder<ControllerScript>& t);

  void start() override;
  // Virtual so that scene tests can stand in a runner that only counts launches.
  virtual void launchGame();
  void update() override;
  void fixedUpdate() override;
  // Switches the runner's animator off (false) or on (true).
  virtual void togglePlayerAnimation(bool bValue);

  // What the others read and set.
  float getCurrentMileage() const;
  float getCurrentForwardSpeed() const;
  int32_t getCurrentLane() const;
  float getCurrentPlayerRotation() const;
  float getCurrentWalkSpeed() const;
  bool isInAir() const;
  void setCurrentDistanceOnPath(float iValue);
  void setPitFallLerpValue(float iValue);
  void setPitFallForwardSpeed(float iValue);
  // Ducks, landings, the death scene and pit falls, for the HUD and the sound to follow.
  RunnerEvents& events() { return events_; }

  // Input (ControllerScript_input.cpp): swipes, keys and the queue, every frame.
  void SwipeMovementControl();
  // Lanes (ControllerScript_lanes.cpp).
  void strafePlayer(StrafeDirection strafeDirection);
  // Ducks (ControllerScript_duck.cpp).
  void duckPlayer();
  bool isPlayingDuck();
  void finishduck();
  // Hazards and death (ControllerScript_hazards.cpp). DeathScene plays the death scene and
  // answers true once it is over.
  bool DeathScene();
  void processStumble();

  // Motion (ControllerScript_motion.cpp): the rules from the content fields, and the motion's
  // part of the fields as the shared motion step sees them (RunnerMotion.h); storeMotion writes
  // such a state back.
  RunnerRules motionRules() const;
  RunnerState motionState() const;
  void storeMotion(const RunnerState& s);

 private:
  struct MotionWorld;

  // The runner's animation states, looked up once at start.
  struct AnimationStates {
    engine::AnimatorStateId run, jump, glide, left, right, slide, death, stumble;
  };

  // clamp(walk speed / starting walk speed / 1.1, 0.8, 1.2).
  float animationSpeed() const;

  // Input.
  void getClicks();
  // Carries out a swipe's or a key's action; lane changes only when `lanesAllowed`.
  void act(SwipeDirection action, bool lanesAllowed);
  // Sets directionQueue and its flag.
  void queueAction(SwipeDirection action);

  // Lanes. changeLane moves the target lane one to the right (+1) or left (-1) within -1..1,
  // with the strafe.
  void changeLane(int step);
  void switchStrafeToSprint();
  float getLeftRightInput();

  // Ducks.
  void halveSensors();
  void restoreSensors();

  // Motion: one physics step on the real track, the shadow and sensors around the runner,
  // the jump animation once in the air and the landing once down again.
  void stepMotion();
  void setShadow();
  void animateFlight();
  engine::Vec2 rotateAlongZAxis(engine::Vec2 inputVector, float angletoRotate);

  // Hazards.
  bool reConfirmPitFalling(engine::Vec3 Desired_Horinzontal_Pos, float iStrafeDirection);

  // Every node the start-up looks for was there; otherwise the runner does nothing.
  bool sceneComplete_ = false;
  AnimationStates states_;
  RunnerEvents events_;
};

}  // namespace game
