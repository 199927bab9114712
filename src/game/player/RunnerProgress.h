// How far and how fast the runner goes along the track: his distance on the current patch's
// path, the path's heading and direction at him, his walk and forward speeds and the mileage
// the HUD shows. ControllerScript owns one; the shared motion step eases the speeds and the
// path geometry (CheckPointsMain) answers where a distance lies.
#pragma once

#include "engine/math/Vec3.h"

namespace game {

class RunnerProgress {
 public:
  // Distance along the current patch's path, world units.
  float fCurrentDistanceOnPath = 50.0f;
  // Units per second; grows from the starting toward the ending walk speed.
  float fCurrentWalkSpeed = 150.0f;
  // The path's heading, degrees.
  float tCurrentAngle = 0.0f;
  // Forward-speed boost while jumping, about 1.33 at 150.
  float fJumpForwardFactor = 0.0f;
  // 2 on the ground, 1 in the air: how fast the forward speed approaches its target.
  float fForwardAccleration = 0.0f;
  // The path's direction at the runner, horizontal parts in x and z.
  engine::Vec3 CurrentDirection;
  // Distance advanced along the path per physics step.
  float fCurrentForwardSpeed = 0.5f;
  // Total distance run / 12.
  float fCurrentMileage = 0.0f;

  // At the start of the path's first patch, walking at `startingWalkSpeed`.
  void reset(float startingWalkSpeed);
  // Now at `distanceOnPath` on the current patch, the patches behind covering `covered`.
  void setDistance(float distanceOnPath, float covered);
  // The run animation's speed: clamp(walk speed / starting walk speed / 1.1, 0.8, 1.2).
  float animationSpeed(float startingWalkSpeed) const;
  // Unit vector across the path, to the runner's left: the path's direction turned by 90°.
  engine::Vec2 acrossPath() const;

  // `inputVector` turned by `angletoRotate` degrees (counter-clockwise in x, z).
  static engine::Vec2 rotateAlongZAxis(engine::Vec2 inputVector, float angletoRotate);
};

}  // namespace game
