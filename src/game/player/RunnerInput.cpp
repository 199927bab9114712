// The key map, the jump/duck decision shared by swipes and keys, tilt steering and the pause
// button's tap area.
#include "game/player/RunnerInput.h"

#include "engine/input/InputState.h"

namespace game {

// Holds stateless rules that turn raw input into decisions: keyAction names the action asked for,
// respondTo weighs a jump or duck against the runner's state, and the other two convert tilt and
// taps.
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
      // Tested before inAir, so a duck asked for while ducking in the air is queued, not turned
      // into a dive.
      if (inDuck) return ActionResponse::Queue;
      return inAir ? ActionResponse::Dive : ActionResponse::Duck;
    default:
      return ActionResponse::None;
  }
}

float tiltSteering(const engine::InputState& in, bool editor) {
  if (editor) {
    // On a screen 800 high the unit is 100, so pointer x 0, 100 and 200 give -1, 0 and 1.
    const float unit = static_cast<float>(in.screenHeight()) * 0.125f;
    return (in.pointerPosition().x - unit) / unit;
  }
  const float tilt = in.acceleration().x * 4.5f;
  return in.orientation() == engine::ScreenOrientation::Portrait ? tilt : -tilt;
}

bool tapsPauseButton(engine::Vec2 pointer, engine::Vec3 button, int screenWidth) {
  // For width 1080 the side is 180, so a button centred at x 540 takes 450 up to but not including
  // 630.
  const int side = screenWidth / 6;
  const float left = button.x - static_cast<float>(side / 2);
  const float bottom = button.y - static_cast<float>(side / 2);
  return pointer.x >= left && pointer.x < left + static_cast<float>(side) && pointer.y >= bottom &&
         pointer.y < bottom + static_cast<float>(side);
}

}  // namespace game
