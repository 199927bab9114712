// The runner's input rules on their own: which keys ask for which action (and which one wins
// when several are down in one frame), what a jump or duck request does on the ground, in the
// air and during a duck (swipes and keys both go through these), where tilt steering heads and
// which taps hit the pause button.
#include <gtest/gtest.h>

#include <initializer_list>

#include "engine/input/InputState.h"
#include "game/player/RunnerInput.h"

namespace player_test {
namespace {

using engine::Key;
using game::ActionResponse;
using game::SwipeDirection;

engine::InputState pressed(std::initializer_list<Key> keys) {
  engine::InputState in;
  in.beginFrame(1);
  for (Key k : keys) in.apply({engine::InputEvent::Type::KeyDown, 0, 0, 0, k});
  return in;
}

TEST(RunnerInput, KeysMapToOneActionAFrameJumpFirstAndDuckLast) {
  struct Case {
    std::initializer_list<Key> keys;
    SwipeDirection action;
  };
  const Case cases[] = {
      {{}, SwipeDirection::Null},
      {{Key::W}, SwipeDirection::Jump},
      {{Key::Up}, SwipeDirection::Jump},
      {{Key::PadA}, SwipeDirection::Jump},
      {{Key::D}, SwipeDirection::Right},
      {{Key::Right}, SwipeDirection::Right},
      {{Key::A}, SwipeDirection::Left},
      {{Key::Left}, SwipeDirection::Left},
      {{Key::S}, SwipeDirection::Duck},
      {{Key::Down}, SwipeDirection::Duck},
      {{Key::PadB}, SwipeDirection::Duck},
      {{Key::Escape, Key::Space, Key::P, Key::Enter}, SwipeDirection::Null},
      {{Key::S, Key::W}, SwipeDirection::Jump},
      {{Key::Down, Key::Left}, SwipeDirection::Left},
      {{Key::A, Key::D}, SwipeDirection::Right},
  };
  for (const Case& c : cases) {
    const engine::InputState in = pressed(c.keys);
    EXPECT_EQ(game::keyAction(in), c.action) << "case " << (&c - cases);
  }
}

TEST(RunnerInput, JumpAndDuckRequestsDependOnAirAndDuck) {
  struct Case {
    SwipeDirection action;
    bool inAir, inDuck;
    ActionResponse response;
  };
  const Case cases[] = {
      {SwipeDirection::Jump, false, false, ActionResponse::TakeOff},
      {SwipeDirection::Jump, false, true, ActionResponse::TakeOff},  // jumping out of a duck
      {SwipeDirection::Jump, true, false, ActionResponse::Queue},
      {SwipeDirection::Jump, true, true, ActionResponse::Queue},
      {SwipeDirection::Duck, false, false, ActionResponse::Duck},
      {SwipeDirection::Duck, true, false, ActionResponse::Dive},
      {SwipeDirection::Duck, false, true, ActionResponse::Queue},
      {SwipeDirection::Duck, true, true, ActionResponse::Queue},
      {SwipeDirection::Left, false, false, ActionResponse::None},
      {SwipeDirection::Right, true, true, ActionResponse::None},
      {SwipeDirection::Null, false, false, ActionResponse::None},
  };
  for (const Case& c : cases)
    EXPECT_EQ(game::respondTo(c.action, c.inAir, c.inDuck), c.response) << "case " << (&c - cases);
}

TEST(RunnerInput, TiltSteersTowardTheLowSideOfTheScreenAndThePointerStandsInForIt) {
  struct Case {
    float width, height, tiltX, pointerX;
    bool editor;
    float heading;
  };
  const Case cases[] = {
      {1080, 1920, 0.0f, 0, false, 0.0f},
      {1080, 1920, 0.2f, 0, false, 0.9f},     // tipped right in portrait: heads right
      {1080, 1920, -0.3f, 0, false, -1.35f},  // past a lane's worth: the step truncates it
      {1920, 1080, 0.2f, 0, false, -0.9f},    // landscape turns the device's x round
      {1080, 1920, 0.2f, 480, true, 1.0f},    // in an editor the pointer decides: 2/8 of 1920
      {1080, 1920, 0.2f, 240, true, 0.0f},    // one eighth in is straight ahead
  };
  for (const Case& c : cases) {
    engine::InputState in;
    in.beginFrame(1);
    in.apply({engine::InputEvent::Type::Screen, c.width, c.height});
    in.apply({engine::InputEvent::Type::Accel, c.tiltX, 0, 0});
    in.apply({engine::InputEvent::Type::PointerMove, c.pointerX, 100});
    EXPECT_NEAR(game::tiltSteering(in, c.editor), c.heading, 1e-5f) << "case " << (&c - cases);
  }
}

TEST(RunnerInput, ThePauseButtonTakesTapsInASquareOfASixthOfTheScreensWidth) {
  // 1085 wide: a side of 180 pixels, 90 either way of the centre at (1000, 1800).
  const engine::Vec3 centre{1000, 1800, 0};
  struct Case {
    float x, y;
    bool hit;
  };
  const Case cases[] = {
      {1000, 1800, true},  {910, 1710, true},     {1089.9f, 1889.9f, true}, {1090, 1800, false},
      {1000, 1890, false}, {909.9f, 1800, false}, {1000, 1709.9f, false},   {540, 960, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(game::tapsPauseButton({c.x, c.y}, centre, 1085), c.hit) << "case " << (&c - cases);
}

}  // namespace
}  // namespace player_test
