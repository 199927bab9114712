// The runner's input rules on their own: which keys ask for which action (and which one wins
// when several are down in one frame), and what a jump or duck request does on the ground, in
// the air and during a duck; swipes and keys both go through these.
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

}  // namespace
}  // namespace player_test
