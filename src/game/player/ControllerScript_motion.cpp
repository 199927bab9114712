// The runner's motion every physics step: the shared motion step (RunnerMotion.h) run against
// the real track, with the ground probe, pit confirmation, animations and sounds it asks for,
// and the shadow and sensors placed around him.
#include <cmath>
#include <cstring>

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

// Equal to the bit: unlike ==, which takes -0 for 0, these give the same Euler angles.
bool sameBits(const engine::Quat& a, const engine::Quat& b) {
  return std::memcmp(&a, &b, sizeof(engine::Quat)) == 0;
}
}  // namespace

RunnerState ControllerScript::motionState() const {
  RunnerState s;
  s.forwardSpeed = progress.fCurrentForwardSpeed;
  s.walkSpeed = progress.fCurrentWalkSpeed;
  s.forwardAcceleration = progress.fForwardAccleration;
  s.jumpForwardFactor = progress.fJumpForwardFactor;
  s.strafe = lanes.fCurrentStrafePosition;
  s.lateralOffset = lanes.fHorizontalDistance;
  s.upwardVelocity = flight.fCurrentUpwardVelocity;
  s.height = flight.fCurrentHeight;
  s.groundY = flight.fContactPointY;
  s.lastGroundY = flight.fLastGroundHeight;
  s.inAir = flight.bInAir;
  s.inJump = flight.bInJump;
  s.jumpFlag = flight.bJumpFlag;
  s.dive = flight.bDiveFlag;
  return s;
}

// The controller's own fields under the names the shared motion step uses: the step moves
// them where they are kept, and whatever the world's hooks call sees them as they stand.
struct ControllerScript::MotionFields {
  float& forwardSpeed;
  float& walkSpeed;
  float& forwardAcceleration;
  float& jumpForwardFactor;
  float& strafe;
  float& lateralOffset;
  float& upwardVelocity;
  float& height;
  float& groundY;
  float& lastGroundY;
  bool& inAir;
  bool& inJump;
  bool& jumpFlag;
  bool& dive;
};

// The real track under the shared motion step: the path of the loaded patches, the ground
// probe, pits, the runner's node, his animations and sounds.
struct ControllerScript::MotionWorld {
  ControllerScript& cs;
  int heading;
  engine::Vec3 across;  // the runner's place after the step, ground height aside
  bool hit = false;     // the ground probe hit something

  bool falling() const { return cs.hPitsMainController->isFallingInPit(); }

  bool holdForwardSpeed(MotionFields& s) {
    if (falling()) {
      s.forwardSpeed =
          cs.hazards.pitForwardSpeed(cs.tPlayer->position().x, cs.engine().clock().time());
      return true;
    }
    if (cs.hInGameScript->isEnergyZero()) {
      s.forwardSpeed = 0.0f;
      return true;
    }
    return false;
  }

  bool advance(MotionFields&) {
    RunnerProgress& p = cs.progress;
    // The step may move on to the next patch, which adds the one left to the covered part.
    const float d = cs.hCheckPointsMain->SetNextMidPointandRotation(p.fCurrentDistanceOnPath,
                                                                    p.fCurrentForwardSpeed);
    p.setDistance(d, cs.hPatchesRandomizer->getCoveredDistance());
    p.tCurrentAngle = cs.hCheckPointsMain->getCurrentAngle();
    engine::Vec3 e = cs.tPlayerRotation->localEulerAngles();
    cs.tPlayerRotation->setLocalEulerAngles({e.x, -p.tCurrentAngle, e.z});
    p.CurrentDirection = cs.hCheckPointsMain->getCurrentDirection();
    return true;
  }

  void strafeArrived(MotionFields&) { cs.switchStrafeToSprint(); }

  bool moveAcross(MotionFields& s) {
    const engine::Vec2 p = cs.progress.acrossPath();
    const engine::Vec2 m = cs.hCheckPointsMain->getCurrentMidPoint();
    across = {m.x + p.x * s.lateralOffset, cs.tPlayerRotation->position().y,
              m.y + p.y * s.lateralOffset};
    return true;
  }

  bool probeGround(MotionFields&, float& y) {
    hit = cs.engine().physics()->lineCast(across + engine::Vec3(0, 20, 0),
                                          across + engine::Vec3(0, -100, 0), cs.hitInfo,
                                          layers::kStandableMask);
    if (!hit || falling()) return false;
    y = cs.hitInfo.point.y;
    return true;
  }

  bool leaveGround(MotionFields&) {
    if (!cs.flight.bInJump && cs.reConfirmPitFalling(across, static_cast<float>(heading)))
      cs.hPitsMainController->setPitValues();
    return true;
  }

  float standingHeight() const { return cs.tPlayer->position().y; }

  bool fallOn(MotionFields& s) {
    // A jump or dive that comes down over a gap never passes the ground branch above, which
    // alone confirms pits; without this the runner would fall on with his energy untouched.
    if (RunnerHazards::isLostFall(hit, falling(), s.upwardVelocity, s.height, s.lastGroundY))
      cs.hPitsMainController->setPitValues();
    return true;
  }

  bool sinkInPit(MotionFields&) {
    if (!falling()) return false;
    cs.events_.raise(RunnerEvent::PitSinking);
    return true;
  }

  void landed(MotionFields&, bool fromDive) {
    if (fromDive)
      cs.duckPlayer();
    else if (!cs.flight.bDiveFlag && !cs.hInGameScript->isEnergyZero())
      cs.aPlayer->crossFade(cs.states_.run, 0.1f);
  }

  bool place(MotionFields&, float y) {
    cs.tPlayer->setPosition({across.x, y, across.z});
    cs.setShadow();
    cs.animateFlight();
    return true;
  }

  void tookOff(MotionFields&) { cs.flight.bExecuteLand = true; }
};

void ControllerScript::stepMotion() {
  const int heading =
      controls.bControlsEnabled ? static_cast<int>(std::trunc(getLeftRightInput())) : 1;
  MotionWorld world{*this, heading, {}, false};
  MotionFields s{progress.fCurrentForwardSpeed,
                 progress.fCurrentWalkSpeed,
                 progress.fForwardAccleration,
                 progress.fJumpForwardFactor,
                 lanes.fCurrentStrafePosition,
                 lanes.fHorizontalDistance,
                 flight.fCurrentUpwardVelocity,
                 flight.fCurrentHeight,
                 flight.fContactPointY,
                 flight.fLastGroundHeight,
                 flight.bInAir,
                 flight.bInJump,
                 flight.bJumpFlag,
                 flight.bDiveFlag};
  stepRunner(s, rules, heading, engine().clock().deltaTime(), world);
}

void ControllerScript::setShadow() {
  engine::Vec3 sp = tBlobShadowPlane->position();
  tBlobShadowPlane->setPosition({sp.x, flight.fContactPointY + kShadowHeight, sp.z});
  tBlobShadowPlane->setUp(hitInfo.normal);
  // The shadow takes the runner's heading about its own up; the sensors take the shadow's turn.
  const engine::Quat upright = tBlobShadowPlane->localRotation();
  const engine::Quat heading = tPlayerRotation->localRotation();
  ShadowTurn& turn = shadowTurn_;
  const bool same =
      turn.known && sameBits(turn.upright, upright) && sameBits(turn.heading, heading);
  if (same) {
    tBlobShadowPlane->setLocalRotationAsIs(turn.shadow);
  } else {
    const engine::Vec3 se = tBlobShadowPlane->localEulerAngles();
    tBlobShadowPlane->setLocalEulerAngles({se.x, tPlayerRotation->localEulerAngles().y, se.z});
    turn = {true, upright, heading, tBlobShadowPlane->localRotation(),
            engine::Quat::euler(tBlobShadowPlane->localEulerAngles())};
  }

  const engine::Vec3 runner = tPlayer->position();
  tPlayerSidesCollider->setPosition(runner + engine::Vec3(0, 5, 0));
  tPlayerSidesCollider->setLocalRotationAsIs(turn.sensors);
  tFrontCollider->setPosition(runner + engine::Vec3(7, 5, 0));
  tFrontCollider->setLocalRotationAsIs(turn.sensors);
}

}  // namespace game
