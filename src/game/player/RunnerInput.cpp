// The key map and the jump/duck decision shared by swipes and keys.
#include "game/player/RunnerInput.h"

#include "engine/input/InputState.h"

namespace game {

SwipeDirection keyAction(const engine::InputState& in) {
  using engine::Key;
  if (in.keyPressed(Key::W) || in.keyPressed(Key::Up) || in.keyPressed(Key::PadA))
    return SwipeDirection::Jump;
  if (in.keyPressed(Key::D) || in.keyPressed(Key::Right)) return SwipeDirection::Right;
  if (in.keyPressed(Key::A) || in.keyPressed(Key::Left)) return SwipeDirection::Left;
  if (in.keyPressed(Key::S) || in.keyPressed(Key::Down) || in.keyPressed(Key::PadB))
    return SwipeDirection::Duck;
  return SwipeDirection::Null;
}

ActionResponse respondTo(SwipeDirection action, bool inAir, bool inDuck) {
  switch (action) {
    case SwipeDirection::Jump:
      return inAir ? ActionResponse::Queue : ActionResponse::TakeOff;
    case SwipeDirection::Duck:
      if (inDuck) return ActionResponse::Queue;
      return inAir ? ActionResponse::Dive : ActionResponse::Duck;
    default:
      return ActionResponse::None;
  }
}

}  // namespace game
