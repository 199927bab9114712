// The runner's motion rules in one place: a physics step's forward easing, advance along the
// path, lane strafe (or tilt steering), ground contact, take-off, jump and dive flight,
// landing and walk-speed growth. ControllerScript runs it against the real track; the autoplay
// bot runs the very same step against what it has seen of the track to predict the runner.
// What differs between the two (where the path goes, what the ground is, what a pit means) is
// asked of a World the caller passes in; see stepRunner below.
#pragma once

#include <cmath>

#include "engine/math/Vec3.h"

namespace game {

// Height of a probe that found no ground, world units.
constexpr float kNoGround = -10000.0f;
// Height of the runner's origin above the ground he stands on, world units.
constexpr float kStandHeight = 0.6f;
// Lateral offset per lane unit (lane 1 lies at -16), and the bound of any offset.
constexpr float kLaneWidth = 16.0f;
constexpr float kMaxLateralOffset = 20.0f;
// Downward pull on a jump and on a dive, units per second per second; a jump's height grows
// by the vertical speed × dt / kJumpDivisor.
constexpr float kJumpGravity = 500.0f;
constexpr float kDiveGravity = 2000.0f;
constexpr float kJumpDivisor = 1.4f;
// How fast a dive over a pit sinks, units per second.
constexpr float kPitSinkSpeed = 40.0f;
// The shortest duck, seconds: the sensors stay halved at least this long.
constexpr float kMinimumDuckSeconds = 1.5f;

// Physics steps a duck keeps the sensors halved at least.
inline int minimumDuckSteps(float stepSeconds) {
  return static_cast<int>(kMinimumDuckSeconds / stepSeconds);
}

// The content's numbers the motion reads. The runner's controller keeps its own here, listed
// as fStartingWalkSpeed, fEndingWalkSpeed, fCurrentWalkAccleration, fJumpPush,
// fSpeedMultiplier and swipeControlsEnabled.
struct RunnerRules {
  float startingWalkSpeed = 150.0f;  // units per second
  float endingWalkSpeed = 230.0f;    // units per second
  float walkAcceleration = 0.5f;     // units per second per second
  float jumpPush = 185.0f;           // take-off speed and bound of the vertical speed, units/s
  float strafeSpeed = 5.0f;          // lane units per second
  bool laneSteering = true;          // false: steering by tilt
};

// What one step changes. Named as the runner's controller fields they mirror.
struct RunnerState {
  float forwardSpeed = 0.5f;         // distance along the path per step
  float walkSpeed = 150.0f;          // units per second
  float forwardAcceleration = 0.0f;  // 2 on the ground, 1 in the air
  float jumpForwardFactor = 0.0f;    // forward boost while jumping
  float strafe = 0.0f;               // across the track in lane units, -1..1
  float lateralOffset = 0.0f;        // from the path, -20..20 world units
  float upwardVelocity = 0.0f;       // units per second
  float height = 0.0f;               // world height while in the air
  float groundY = 0.0f;              // ground below, or kNoGround
  float lastGroundY = 0.0f;          // ground last stood on
  bool inAir = false;
  bool inJump = false;
  bool jumpFlag = false;  // take-off at the end of the next step
  bool dive = false;
};

// The functions below take any State with RunnerState's members: a RunnerState itself (the
// bot's predictions), or references to where the runner's controller keeps those values.

// The eased forward speed of a step on the way to the walk speed (boosted in a jump).
template <class State>
void easeForwardSpeed(State& s, float dt) {
  s.forwardAcceleration = s.inAir ? 1.0f : 2.0f;
  s.jumpForwardFactor = (1.0f / s.walkSpeed) * 50.0f + 1.0f;
  float target = s.walkSpeed * dt;
  if (s.inJump) target *= s.jumpForwardFactor;
  s.forwardSpeed = engine::lerp(s.forwardSpeed, target, dt * s.forwardAcceleration);
}

// Moves the strafe toward `heading` (-1, 0 or 1; anything else holds it) and sets the lateral
// offset; true when the strafe reached its lane in this step. With tilt steering the offset
// eases toward the heading instead.
template <class State>
bool moveAcrossLanes(State& s, const RunnerRules& rules, int heading, float dt) {
  bool arrived = false;
  if (rules.laneSteering) {
    // The strafe stays within -1..1, so a lane's goal is always reached from one side.
    if (heading >= -1 && heading <= 1) {
      const float goal = static_cast<float>(heading);
      const float move = rules.strafeSpeed * dt;
      if (s.strafe > goal) {
        s.strafe -= move;
        if (s.strafe <= goal) {
          s.strafe = goal;
          arrived = true;
        }
      } else if (s.strafe < goal) {
        s.strafe += move;
        if (s.strafe >= goal) {
          s.strafe = goal;
          arrived = true;
        }
      }
    }
    s.lateralOffset = engine::clamp(s.strafe * -kLaneWidth, -kMaxLateralOffset, kMaxLateralOffset);
  } else {
    s.lateralOffset =
        engine::lerp(s.lateralOffset, static_cast<float>(-heading) * 40.0f, s.forwardSpeed * 0.05f);
    s.lateralOffset = engine::clamp(s.lateralOffset, -kMaxLateralOffset, kMaxLateralOffset);
  }
  return arrived;
}

// One physics step of the runner. `heading` is the lane (or tilt direction) he steers for.
// The world answers what only it knows, in this order within the step:
//   bool holdForwardSpeed(State&)   sets the forward speed itself (a pit, a lost run)
//   bool advance(State&)            moves along the path by forwardSpeed
//   void strafeArrived(State&)      the strafe reached its lane
//   bool moveAcross(State&)         places the runner at lateralOffset from the path
//   bool probeGround(State&, float& y)   ground below and its height
//   bool leaveGround(State&)        he was on the ground and now has none below
//   float standingHeight()          his height where he stands now
//   bool fallOn(State&)             in the air with no ground below
//   bool sinkInPit(State&)          a dive over a pit sinks instead of flying
//   void landed(State&, bool fromDive)
//   bool place(State&, float y)     his height after this step
//   void tookOff(State&)
// A bool hook answering false ends the step there (the game's never do; the bot's stop a
// prediction that left what it has seen, or would crash); stepRunner then answers false.
template <class State, class World>
bool stepRunner(State& s, const RunnerRules& rules, int heading, float dt, World& world) {
  if (!world.holdForwardSpeed(s)) easeForwardSpeed(s, dt);
  if (!world.advance(s)) return false;
  if (moveAcrossLanes(s, rules, heading, dt)) world.strafeArrived(s);
  if (!world.moveAcross(s)) return false;

  float ground = kNoGround;
  if (world.probeGround(s, ground)) {
    s.groundY = ground;
  } else {
    s.groundY = kNoGround;
    if (!s.inAir) {
      if (!world.leaveGround(s)) return false;
      s.upwardVelocity = 0.0f;
      s.inAir = true;
      s.height = world.standingHeight();
    } else if (!world.fallOn(s)) {
      return false;
    }
  }

  float y;
  if (!s.inAir) {
    y = s.groundY + kStandHeight;
    s.lastGroundY = s.groundY;
  } else {
    if (s.dive) {
      s.upwardVelocity =
          engine::clamp(s.upwardVelocity - kDiveGravity * dt, -rules.jumpPush, rules.jumpPush);
      if (world.sinkInPit(s))
        s.height -= kPitSinkSpeed * dt;
      else
        s.height += s.upwardVelocity * dt;
      if (s.height <= s.groundY) {
        s.inAir = false;
        s.height = s.groundY;
        s.inJump = false;
        world.landed(s, true);
        s.dive = false;
      }
    } else {
      s.upwardVelocity =
          engine::clamp(s.upwardVelocity - kJumpGravity * dt, -rules.jumpPush, rules.jumpPush);
      s.height += s.upwardVelocity * (dt / kJumpDivisor);
      if (s.height < s.groundY) {
        s.inAir = false;
        s.height = s.groundY;
        s.inJump = false;
        world.landed(s, false);
      }
    }
    y = s.height;
  }
  if (!world.place(s, y)) return false;

  if (s.jumpFlag) {
    s.inJump = true;
    s.inAir = true;
    s.jumpFlag = false;
    s.upwardVelocity = rules.jumpPush;
    s.height = world.standingHeight();
    world.tookOff(s);
  }
  if (s.walkSpeed < rules.endingWalkSpeed) s.walkSpeed += rules.walkAcceleration * dt;
  return true;
}

}  // namespace game
