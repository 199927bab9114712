// The runner's motion every physics step: the shared motion step (RunnerMotion.h) run against
// the real track, with the ground probe, pit confirmation, animations and sounds it asks for,
// and the shadow and sensors placed around him.
#include <cmath>

#include "engine/animation/Animator.h"
#include "engine/loop/Engine.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/SceneNode.h"
#include "game/player/ControllerScript.h"
#include "game/player/PitsMainController.h"
#include "game/player/RunnerMotion.h"
#include "game/run/CollisionLayers.h"
#include "game/run/InGameScript.h"
#include "game/track/CheckPointsMain.h"
#include "game/track/PatchesRandomizer.h"

namespace game {

namespace {
constexpr float kShadowHeight = 0.7f;
}  // namespace

RunnerRules ControllerScript::motionRules() const {
  RunnerRules r;
  r.startingWalkSpeed = fStartingWalkSpeed;
  r.endingWalkSpeed = fEndingWalkSpeed;
  r.walkAcceleration = fCurrentWalkAccleration;
  r.jumpPush = fJumpPush;
  r.strafeSpeed = fSpeedMultiplier;
  r.laneSteering = swipeControlsEnabled;
  return r;
}

RunnerState ControllerScript::motionState() const {
  RunnerState s;
  s.forwardSpeed = fCurrentForwardSpeed;
  s.walkSpeed = fCurrentWalkSpeed;
  s.forwardAcceleration = fForwardAccleration;
  s.jumpForwardFactor = fJumpForwardFactor;
  s.strafe = fCurrentStrafePosition;
  s.lateralOffset = fHorizontalDistance;
  s.upwardVelocity = fCurrentUpwardVelocity;
  s.height = fCurrentHeight;
  s.groundY = fContactPointY;
  s.lastGroundY = fLastGroundHeight;
  s.inAir = bInAir;
  s.inJump = bInJump;
  s.jumpFlag = bJumpFlag;
  s.dive = bDiveFlag;
  return s;
}

void ControllerScript::storeMotion(const RunnerState& s) {
  fCurrentForwardSpeed = s.forwardSpeed;
  fCurrentWalkSpeed = s.walkSpeed;
  fForwardAccleration = s.forwardAcceleration;
  fJumpForwardFactor = s.jumpForwardFactor;
  fCurrentStrafePosition = s.strafe;
  fHorizontalDistance = s.lateralOffset;
  fCurrentUpwardVelocity = s.upwardVelocity;
  fCurrentHeight = s.height;
  fContactPointY = s.groundY;
  fLastGroundHeight = s.lastGroundY;
  bInAir = s.inAir;
  bInJump = s.inJump;
  bJumpFlag = s.jumpFlag;
  bDiveFlag = s.dive;
}

// The real track under the shared motion step: the path of the loaded patches, the ground
// probe, pits, the runner's node, his animations and sounds. Whatever it calls outside sees
// the step's state in the controller's fields, and what it changes there comes back.
struct ControllerScript::MotionWorld {
  ControllerScript& cs;
  int heading;
  engine::Vec3 across;  // the runner's place after the step, ground height aside
  bool hit = false;     // the ground probe hit something

  template <class F>
  void outward(RunnerState& s, F&& f) {
    cs.storeMotion(s);
    f();
    s = cs.motionState();
  }

  bool falling() const { return cs.hPitsMainController->isFallingInPit(); }

  bool holdForwardSpeed(RunnerState& s) {
    if (falling()) {
      if (cs.tPlayer->position().x > cs.fPitPositionX)
        s.forwardSpeed = 0.0f;
      else
        s.forwardSpeed = engine::lerp(cs.fPitFallForwardSpeed, 0.01f,
                                      (cs.engine().clock().time() - cs.fPitFallLerpValue) * 3.5f);
      return true;
    }
    if (cs.hInGameScript->isEnergyZero()) {
      s.forwardSpeed = 0.0f;
      return true;
    }
    return false;
  }

  bool advance(RunnerState& s) {
    outward(s, [&] {
      cs.fCurrentDistanceOnPath = cs.hCheckPointsMain->SetNextMidPointandRotation(
          cs.fCurrentDistanceOnPath, cs.fCurrentForwardSpeed);
      cs.fCurrentMileage =
          (cs.fCurrentDistanceOnPath + cs.hPatchesRandomizer->getCoveredDistance()) / 12.0f;
      cs.tCurrentAngle = cs.hCheckPointsMain->getCurrentAngle();
      engine::Vec3 e = cs.tPlayerRotation->localEulerAngles();
      cs.tPlayerRotation->setLocalEulerAngles({e.x, -cs.tCurrentAngle, e.z});
      cs.CurrentDirection = cs.hCheckPointsMain->getCurrentDirection();
    });
    return true;
  }

  void strafeArrived(RunnerState& s) {
    outward(s, [&] { cs.switchStrafeToSprint(); });
  }

  bool moveAcross(RunnerState& s) {
    const engine::Vec2 p =
        cs.rotateAlongZAxis({cs.CurrentDirection.x, cs.CurrentDirection.z}, 90.0f).normalized();
    const engine::Vec2 m = cs.hCheckPointsMain->getCurrentMidPoint();
    across = {m.x + p.x * s.lateralOffset, cs.tPlayerRotation->position().y,
              m.y + p.y * s.lateralOffset};
    return true;
  }

  bool probeGround(RunnerState&, float& y) {
    hit = cs.engine().physics()->lineCast(across + engine::Vec3(0, 20, 0),
                                          across + engine::Vec3(0, -100, 0), cs.hitInfo,
                                          layers::kStandableMask);
    if (!hit || falling()) return false;
    y = cs.hitInfo.point.y;
    return true;
  }

  bool leaveGround(RunnerState& s) {
    outward(s, [&] {
      if (!cs.bInJump && cs.reConfirmPitFalling(across, static_cast<float>(heading)))
        cs.hPitsMainController->setPitValues();
    });
    return true;
  }

  float standingHeight() const { return cs.tPlayer->position().y; }

  bool fallOn(RunnerState& s) {
    // A jump or dive that comes down over a gap never passes the ground branch above, which
    // alone confirms pits; without this the runner would fall on with his energy untouched.
    if (!hit && !falling() && s.upwardVelocity < 0.0f && s.height < s.lastGroundY - kLostFallDepth)
      outward(s, [&] { cs.hPitsMainController->setPitValues(); });
    return true;
  }

  bool sinkInPit(RunnerState& s) {
    if (!falling()) return false;
    outward(s, [&] { cs.events_.raise(RunnerEvent::PitSinking); });
    return true;
  }

  void landed(RunnerState& s, bool fromDive) {
    outward(s, [&] {
      if (fromDive)
        cs.duckPlayer();
      else if (!cs.bDiveFlag && !cs.hInGameScript->isEnergyZero())
        cs.aPlayer->crossFade(cs.states_.run, 0.1f);
    });
  }

  bool place(RunnerState& s, float y) {
    outward(s, [&] {
      cs.tPlayer->setPosition({across.x, y, across.z});
      cs.setShadow();
      cs.animateFlight();
    });
    return true;
  }

  void tookOff(RunnerState&) { cs.bExecuteLand = true; }
};

void ControllerScript::stepMotion() {
  const int heading = bControlsEnabled ? static_cast<int>(std::trunc(getLeftRightInput())) : 1;
  MotionWorld world{*this, heading, {}, false};
  RunnerState s = motionState();
  stepRunner(s, motionRules(), heading, engine().clock().deltaTime(), world);
  storeMotion(s);
}

engine::Vec2 ControllerScript::rotateAlongZAxis(engine::Vec2 inputVector, float angletoRotate) {
  const float r = angletoRotate / 57.3f;
  return {inputVector.x * std::cos(r) - inputVector.y * std::sin(r),
          inputVector.x * std::sin(r) + inputVector.y * std::cos(r)};
}

void ControllerScript::setShadow() {
  engine::Vec3 sp = tBlobShadowPlane->position();
  tBlobShadowPlane->setPosition({sp.x, fContactPointY + kShadowHeight, sp.z});
  tBlobShadowPlane->setUp(hitInfo.normal);
  engine::Vec3 se = tBlobShadowPlane->localEulerAngles();
  tBlobShadowPlane->setLocalEulerAngles({se.x, tPlayerRotation->localEulerAngles().y, se.z});
  se = tBlobShadowPlane->localEulerAngles();

  const engine::Vec3 runner = tPlayer->position();
  tPlayerSidesCollider->setPosition(runner + engine::Vec3(0, 5, 0));
  tPlayerSidesCollider->setLocalEulerAngles(se);
  tFrontCollider->setPosition(runner + engine::Vec3(7, 5, 0));
  tFrontCollider->setLocalEulerAngles(se);
}

}  // namespace game
