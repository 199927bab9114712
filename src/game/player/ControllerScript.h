// The runner's controller on "Player": the component that wires the runner's state objects
// (progress along the path, lanes, flight, duck, hazards, controls; each with its own rules)
// to the scene and the content. Per frame it reads the pause-button tap, swipes and keys; per
// physics step it runs the shared motion step against the real track and places the runner,
// his shadow and the two sensors; it plays the animations and the death scene. The run
// controller, the track, the chaser and the camera call into it; the HUD and the sound
// follow its events().
#pragma once

#include <cstdint>

#include "engine/animation/AnimatorStateId.h"
#include "engine/math/Vec3.h"
#include "engine/physics/RayHit.h"
#include "engine/scene/Component.h"
#include "game/player/PlayerEnums.h"
#include "game/player/RunnerControls.h"
#include "game/player/RunnerDuck.h"
#include "game/player/RunnerEvents.h"
#include "game/player/RunnerFlight.h"
#include "game/player/RunnerHazards.h"
#include "game/player/RunnerInput.h"
#include "game/player/RunnerLanes.h"
#include "game/player/RunnerMotion.h"
#include "game/player/RunnerProgress.h"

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
  // The scene's pieces the runner moves and listens to, found at start.
  engine::SceneNode* tPlayer = nullptr;
  // Turned to the path's heading; zeroed during the death scene.
  engine::SceneNode* tPlayerRotation = nullptr;
  // The animator of "PlayerRotation/PlayerMesh/Prisoner".
  engine::Animator* aPlayer = nullptr;
  engine::SceneNode* tPlayerSidesCollider = nullptr;
  engine::SceneNode* tFrontCollider = nullptr;
  engine::SceneNode* tBlobShadowPlane = nullptr;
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
  engine::Camera* HUDCamera = nullptr;
  engine::SceneNode* tPauseButton = nullptr;
  engine::SceneNode* tHUDGroup = nullptr;
  SwipeControls* swipeLogic = nullptr;
  // The last ground probe or pit confirmation probe.
  engine::RayHit hitInfo;

  // The runner's numbers and state, one object per concern, each field stored once there;
  // describe() lists them under the controller's own keys. `rules` holds what content sets:
  // walk speeds and growth, take-off speed, strafe speed, lane or tilt steering.
  RunnerRules rules;
  RunnerProgress progress;
  RunnerLanes lanes;
  RunnerFlight flight;
  RunnerDuck duck;
  RunnerHazards hazards;
  RunnerControls controls;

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
  // The shortest duck time has run out (a delayed call from duckPlayer).
  void finishduck();
  // Hazards and death (ControllerScript_hazards.cpp). DeathScene plays the death scene and
  // answers true once it is over.
  bool DeathScene();
  void processStumble();

  // Motion (ControllerScript_motion.cpp): the content's rules, and a copy of the motion's part
  // of the state objects as the shared motion step (RunnerMotion.h) sees it.
  const RunnerRules& motionRules() const { return rules; }
  RunnerState motionState() const;

 private:
  struct MotionFields;
  struct MotionWorld;

  // The runner's animation states, looked up once at start.
  struct AnimationStates {
    engine::AnimatorStateId run, jump, glide, left, right, slide, death, stumble;
  };

  // Input.
  void getClicks();
  // Carries out a swipe's or a key's action; lane changes only when `lanesAllowed`.
  void act(SwipeDirection action, bool lanesAllowed);

  // Lanes. changeLane heads one lane to the right (+1) or left (-1), with the strafe.
  void changeLane(int step);
  void switchStrafeToSprint();
  float getLeftRightInput();

  // Ducks: the sensors at half or full size.
  void scaleSensors(bool halved);

  // Motion: one physics step on the real track, the shadow and sensors around the runner,
  // the jump animation once in the air and the landing once down again.
  void stepMotion();
  void setShadow();
  void animateFlight();

  // Hazards.
  bool reConfirmPitFalling(engine::Vec3 Desired_Horinzontal_Pos, float iStrafeDirection);

  // The shadow's and sensors' turn as setShadow last worked it out from the shadow's upright
  // rotation and the runner's heading. The Euler angles between them cost more than the rest of
  // the step's placing, and on a straight stretch neither input moves: the same bits in give
  // the same bits out.
  struct ShadowTurn {
    bool known = false;
    engine::Quat upright, heading;  // the inputs: shadow on the ground normal, runner's local
    engine::Quat shadow;            // the shadow's local rotation it left
    engine::Quat sensors;           // the sensors' local rotation (their Euler angles' quaternion)
  };
  ShadowTurn shadowTurn_;

  // Every node the start-up looks for was there; otherwise the runner does nothing.
  bool sceneComplete_ = false;
  AnimationStates states_;
  RunnerEvents events_;
};

}  // namespace game
