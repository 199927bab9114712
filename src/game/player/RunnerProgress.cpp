// The runner's distance, mileage and the direction across the path.
#include "game/player/RunnerProgress.h"

#include <cmath>

namespace game {

void RunnerProgress::reset(float startingWalkSpeed) {
  fCurrentDistanceOnPath = 50.0f;
  tCurrentAngle = 0.0f;
  fCurrentMileage = 0.0f;
  fCurrentWalkSpeed = startingWalkSpeed;
}

void RunnerProgress::setDistance(float distanceOnPath, float covered) {
  fCurrentDistanceOnPath = distanceOnPath;
  fCurrentMileage = (distanceOnPath + covered) / 12.0f;
}

float RunnerProgress::animationSpeed(float startingWalkSpeed) const {
  return engine::clamp(fCurrentWalkSpeed / startingWalkSpeed / 1.1f, 0.8f, 1.2f);
}

engine::Vec2 RunnerProgress::acrossPath() const {
  return rotateAlongZAxis({CurrentDirection.x, CurrentDirection.z}, 90.0f).normalized();
}

engine::Vec2 RunnerProgress::rotateAlongZAxis(engine::Vec2 inputVector, float angletoRotate) {
  // The game's own degree-to-radian factor; the runner's lateral placement depends on it.
  const float r = angletoRotate / 57.3f;
  return {inputVector.x * std::cos(r) - inputVector.y * std::sin(r),
          inputVector.x * std::sin(r) + inputVector.y * std::cos(r)};
}

}  // namespace game
