// The runner's motion every physics step: the eased forward speed, the advance along the path,
// the lateral offset, the ground probe that keeps him on the ground or lets him fly and fall,
// and the shadow and sensors placed around him.
#include <cmath>

#include "engine/loop/Engine.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/SceneNode.h"
#include "game/player/ControllerScript.h"
#include "game/player/PitsMainController.h"
#include "game/run/InGameScript.h"
#include "game/track/CheckPointsMain.h"
#include "game/track/PatchesRandomizer.h"

namespace game {

namespace {
// The ground probe sees layers 9 and 12.
constexpr uint32_t kGroundMask = 0x1200;
constexpr float kNoGround = -10000.0f;
// Height of the runner's origin above the ground, and of the shadow.
constexpr float kStandHeight = 0.6f;
constexpr float kShadowHeight = 0.7f;
}  // namespace

void ControllerScript::setForwardSpeed() {
  const float dt = engine().clock().deltaTime();
  if (hPitsMainController->isFallingInPit()) {
    if (tPlayer->position().x > fPitPositionX)
      fCurrentForwardSpeed = 0.0f;
    else
      fCurrentForwardSpeed = engine::lerp(fPitFallForwardSpeed, 0.01f,
                                          (engine().clock().time() - fPitFallLerpValue) * 3.5f);
    return;
  }
  if (hInGameScript->isEnergyZero()) {
    fCurrentForwardSpeed = 0.0f;
    return;
  }
  fForwardAccleration = bInAir ? 1.0f : 2.0f;
  fJumpForwardFactor = (1.0f / fCurrentWalkSpeed) * 50.0f + 1.0f;
  float target = fCurrentWalkSpeed * dt;
  if (bInJump) target *= fJumpForwardFactor;
  fCurrentForwardSpeed = engine::lerp(fCurrentForwardSpeed, target, dt * fForwardAccleration);
}

void ControllerScript::SetTransform() {
  const int s = bControlsEnabled ? static_cast<int>(std::trunc(getLeftRightInput())) : 1;

  fCurrentDistanceOnPath =
      hCheckPointsMain->SetNextMidPointandRotation(fCurrentDistanceOnPath, fCurrentForwardSpeed);
  fCurrentMileage = (fCurrentDistanceOnPath + hPatchesRandomizer->getCoveredDistance()) / 12.0f;

  tCurrentAngle = hCheckPointsMain->getCurrentAngle();
  engine::Vec3 e = tPlayerRotation->localEulerAngles();
  tPlayerRotation->setLocalEulerAngles({e.x, -tCurrentAngle, e.z});

  CurrentDirection = hCheckPointsMain->getCurrentDirection();
  const engine::Vec3 h = calculateHorizontalPosition(s);

  const bool hit = engine().physics()->lineCast(h + engine::Vec3(0, 20, 0),
                                                h + engine::Vec3(0, -100, 0), hitInfo, kGroundMask);
  if (hit && !hPitsMainController->isFallingInPit()) {
    fContactPointY = hitInfo.point.y;
  } else {
    fContactPointY = kNoGround;
    if (!bInAir) {
      if (!bInJump && reConfirmPitFalling(h, static_cast<float>(s)))
        hPitsMainController->setPitValues();
      fCurrentUpwardVelocity = 0.0f;
      bInAir = true;
      fCurrentHeight = tPlayer->position().y;
    } else if (!hit && !hPitsMainController->isFallingInPit() && fCurrentUpwardVelocity < 0.0f &&
               fCurrentHeight < fLastGroundHeight - kLostFallDepth) {
      // A jump or dive that comes down over a gap never passes the ground branch above, which
      // alone confirms pits; without this the runner would fall on with his energy untouched.
      hPitsMainController->setPitValues();
    }
  }

  float y;
  if (!bInAir) {
    y = fContactPointY + kStandHeight;
    fLastGroundHeight = fContactPointY;
  } else {
    if (bDiveFlag)
      setCurrentDiveHeight();
    else
      setCurrentJumpHeight();
    y = fCurrentHeight;
  }
  tPlayer->setPosition({h.x, y, h.z});
}

engine::Vec3 ControllerScript::calculateHorizontalPosition(int iStrafeDirection) {
  const engine::Vec2 p =
      rotateAlongZAxis({CurrentDirection.x, CurrentDirection.z}, 90.0f).normalized();

  if (swipeControlsEnabled) {
    const float move = fSpeedMultiplier * engine().clock().deltaTime();
    if (iStrafeDirection == -1) {
      if (fCurrentStrafePosition > -1.0f) {
        fCurrentStrafePosition -= move;
        if (fCurrentStrafePosition <= -1.0f) {
          fCurrentStrafePosition = -1.0f;
          switchStrafeToSprint();
        }
      }
    } else if (iStrafeDirection == 0) {
      if (fCurrentStrafePosition < 0.0f) {
        fCurrentStrafePosition += move;
        if (fCurrentStrafePosition >= 0.0f) {
          fCurrentStrafePosition = 0.0f;
          switchStrafeToSprint();
        }
      } else if (fCurrentStrafePosition > 0.0f) {
        fCurrentStrafePosition -= move;
        if (fCurrentStrafePosition <= 0.0f) {
          fCurrentStrafePosition = 0.0f;
          switchStrafeToSprint();
        }
      }
    } else if (iStrafeDirection == 1) {
      if (fCurrentStrafePosition < 1.0f) {
        fCurrentStrafePosition += move;
        if (fCurrentStrafePosition >= 1.0f) {
          fCurrentStrafePosition = 1.0f;
          switchStrafeToSprint();
        }
      }
    }
    fHorizontalDistance = engine::clamp(fCurrentStrafePosition * -16.0f, -20.0f, 20.0f);
  } else {
    fHorizontalDistance =
        engine::lerp(fHorizontalDistance, static_cast<float>(-iStrafeDirection) * 40.0f,
                     fCurrentForwardSpeed * 0.05f);
    fHorizontalDistance = engine::clamp(fHorizontalDistance, -20.0f, 20.0f);
  }

  const engine::Vec2 m = hCheckPointsMain->getCurrentMidPoint();
  return {m.x + p.x * fHorizontalDistance, tPlayerRotation->position().y,
          m.y + p.y * fHorizontalDistance};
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
