// A run's first ground, and the flight cues for the animation and the landing sound.
#include "game/player/RunnerFlight.h"

#include "game/player/RunnerMotion.h"

namespace game {

void RunnerFlight::reset(float standingY) {
  fCurrentUpwardVelocity = 0.0f;
  fCurrentHeight = 0.0f;
  bInAir = false;
  bJumpFlag = false;
  bInJump = false;
  // Until the first step on the ground, the runner's start height stands for that ground.
  fLastGroundHeight = standingY - kStandHeight;
}

FlightCue RunnerFlight::takeCue() {
  if (bInAir) {
    if (!JumpAnimationFirstTime || !bInJump) return FlightCue::None;
    JumpAnimationFirstTime = false;
    return FlightCue::JumpBegan;
  }
  if (!bExecuteLand) return FlightCue::None;
  JumpAnimationFirstTime = true;
  bExecuteLand = false;
  return FlightCue::Landed;
}

}  // namespace game
