// How a run is lost on the runner's side, as state and rules: the pit fall's start and the
// forward speed it eases down from, and the death scene's timing. ControllerScript owns one;
// the pits controller sets the fall's values, and the controller plays what the stages ask.
#pragma once

#include <cstdint>

namespace game {

// Where the death scene stands in a frame.
enum class DeathStage {
  Began,    // it starts in this frame: controls off, the death animation
  Playing,  // under way
  Over,     // its length has passed: time for the game-over menu
};

class RunnerHazards {
 public:
  // A descent this far below the last ground stood on, with no ground below, is a pit fall.
  static constexpr float kLostFallDepth = 20.0f;

  // Game time at which the pit fall began, and the forward speed then.
  float fPitFallLerpValue = 0.0f;
  float fPitFallForwardSpeed = 0.0f;
  // World x compared in the pit branch of the forward speed; nothing changes it.
  float fPitPositionX = 0.0f;
  // Whole second at which the death scene began (0: not begun), and its length in seconds.
  int32_t iDeathAnimStartTime = 0;
  int32_t iDeathAnimEndTime = 3;

  // No fall and no death scene, at a run's start.
  void reset();
  // The death scene's stage at game time `now`, seconds. Its start is kept in whole seconds,
  // so a scene begun within the game's first second begins again in the next frame.
  DeathStage advanceDeath(float now);
  // The forward speed per step while falling into a pit, for a runner at world x `runnerX`
  // at game time `now`: it eases from the speed at the fall's start down to 0.01 within
  // about 0.29 s, or is 0 past fPitPositionX.
  float pitForwardSpeed(float runnerX, float now) const;
  // A jump or dive coming down with no ground below (`groundBelow` false) and no pit fall
  // under way, more than kLostFallDepth below the last ground stood on, has fallen into a pit.
  static bool isLostFall(bool groundBelow, bool fallingInPit, float upwardVelocity, float height,
                         float lastGroundHeight);
};

}  // namespace game
