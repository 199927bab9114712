// The runner's vertical motion: his height and upward speed, the ground below, and the flags
// of a take-off, a jump, a dive and a landing still to be heard. ControllerScript owns one;
// the shared motion step (RunnerMotion.h) moves it, swipes and keys raise its flags, and after
// each step it says which flight cue the animation and the sound are due.
#pragma once

namespace game {

// What a step's flight asks of the animation and the sound once the runner is placed.
enum class FlightCue {
  None,
  JumpBegan,  // first step in the air of a jump: the jump animation, the duck given up
  Landed,     // back on the ground after a take-off: the landing sound
};

class RunnerFlight {
 public:
  // Vertical speed in units per second and world height while in the air.
  float fCurrentUpwardVelocity = 0.0f;
  float fCurrentHeight = 0.0f;
  // Height of the ground below, or -10000 when there is none.
  float fContactPointY = 0.0f;
  // World height of the ground the runner last stood on; a fall far below it with nothing
  // underneath counts as a pit.
  float fLastGroundHeight = 0.0f;
  bool bInAir = false;
  bool bJumpFlag = false;  // take-off at the next physics step
  bool bInJump = false;
  bool bDiveFlag = false;
  bool bExecuteLand = false;  // the landing sound is due on the ground
  // The jump animation has not started yet in this flight.
  bool JumpAnimationFirstTime = true;

  // In the air, or leaving the ground at the next step, or diving.
  bool isInAir() const { return bInAir || bJumpFlag || bInJump || bDiveFlag; }
  // On the ground at `standingY` (the runner's origin), nothing in flight, at a run's start.
  void reset(float standingY);
  // The cue due now, each once per flight: the jump animation on the first step of a jump in
  // the air, the landing once down on the ground after a take-off.
  FlightCue takeCue();
};

}  // namespace game
