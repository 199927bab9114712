// The death scene's stages and the pit fall's forward speed.
#include "game/player/RunnerHazards.h"

#include "engine/math/Vec3.h"

namespace game {

// Clears the per-run state that times the death scene and the pit fall; without it, a later death
// would count from the old start.
void RunnerHazards::reset() {
  fPitPositionX = 0.0f;
  iDeathAnimStartTime = 0;
  fPitFallLerpValue = 0.0f;
  fPitFallForwardSpeed = 0.0f;
}

DeathStage RunnerHazards::advanceDeath(float now) {
  if (iDeathAnimStartTime == 0) {
    // Truncation shortens the scene: begun at 12.7 it stores 12, so with a length of 3 it is over
    // at 15.0.
    iDeathAnimStartTime = static_cast<int32_t>(now);
    return DeathStage::Began;
  }
  if (now - static_cast<float>(iDeathAnimStartTime) >= static_cast<float>(iDeathAnimEndTime))
    return DeathStage::Over;
  return DeathStage::Playing;
}

float RunnerHazards::pitForwardSpeed(float runnerX, float now) const {
  if (runnerX > fPitPositionX) return 0.0f;
  // A tenth of a second into the fall the blend factor is 0.35.
  return engine::lerp(fPitFallForwardSpeed, 0.01f, (now - fPitFallLerpValue) * 3.5f);
}

bool RunnerHazards::isLostFall(bool groundBelow, bool fallingInPit, float upwardVelocity,
                               float height, float lastGroundHeight) {
  return !groundBelow && !fallingInPit && upwardVelocity < 0.0f &&
         height < lastGroundHeight - kLostFallDepth;
}

}  // namespace game
