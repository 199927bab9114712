// Swipe recognition: idle until the pointer goes down, then tracking until the stroke is long
// enough (one swipe) or the pointer is released (none).
#include "game/player/SwipeControls.h"

#include <cmath>

#include "engine/loop/Engine.h"

namespace game {

// Measures a pointer stroke each frame and turns it into at most one swipe. update keeps the start
// point, refreshes the end point and has swipeDirection classify the difference; the result waits
// in sSwipeDirection until getSwipeDirection takes it or a new press discards it.
ENGINE_DEFINE_COMPONENT(SwipeControls)

void SwipeControls::describe(engine::TypeBuilder<SwipeControls>& t) {
  t.field<&SwipeControls::sSwipeDirection>("sSwipeDirection")
      .field<&SwipeControls::fInitialX>("fInitialX")
      .field<&SwipeControls::fInitialY>("fInitialY")
      .field<&SwipeControls::fFinalX>("fFinalX")
      .field<&SwipeControls::fFinalY>("fFinalY")
      .field<&SwipeControls::inputX>("inputX")
      .field<&SwipeControls::inputY>("inputY")
      .field<&SwipeControls::slope>("slope")
      .field<&SwipeControls::fDistance>("fDistance")
      .field<&SwipeControls::iTouchStateFlag>("iTouchStateFlag");
}

SwipeDirection classifyStroke(float inputX, float inputY, int screenWidth) {
  const float distance = std::sqrt(inputX * inputX + inputY * inputY);
  // Integer division: a width of 1080 gives 72, and a stroke of exactly 72 pixels is still too
  // short. This also returns before a zero stroke could reach the division below.
  if (distance <= static_cast<float>(screenWidth / 15)) return SwipeDirection::Null;
  // A vertical stroke divides by zero into ±infinity, which is steep, as it should be.
  const float slope = inputY / inputX;
  const bool steep = slope > 1.0f || slope < -1.0f;
  const bool flat = slope > -1.0f && slope < 1.0f;
  // An exact diagonal, slope 1 or -1, is neither steep nor flat and falls through to Null, so
  // tracking goes on.
  if (inputY > 0 && steep) return SwipeDirection::Jump;
  if (inputY < 0 && steep) return SwipeDirection::Duck;
  if (inputX > 0 && flat) return SwipeDirection::Right;
  if (inputX < 0 && flat) return SwipeDirection::Left;
  return SwipeDirection::Null;
}

SwipeDirection SwipeControls::swipeDirection() {
  inputX = fFinalX - fInitialX;
  inputY = fFinalY - fInitialY;
  slope = inputY / inputX;
  fDistance = std::sqrt(inputX * inputX + inputY * inputY);
  return classifyStroke(inputX, inputY, engine().input().screenWidth());
}

void SwipeControls::update() {
  const engine::InputState& in = engine().input();
  if (iTouchStateFlag == 0 && in.pointerPressed()) {
    fInitialX = in.pointerPosition().x;
    fInitialY = in.pointerPosition().y;
    sSwipeDirection = SwipeDirection::Null;
    iTouchStateFlag = 1;
  }
  // Not an else: the frame of the press is measured too, so a release in that same frame still
  // ends the stroke.
  if (iTouchStateFlag == 1) {
    fFinalX = in.pointerPosition().x;
    fFinalY = in.pointerPosition().y;
    sSwipeDirection = swipeDirection();
    // A recognised swipe ends tracking while the pointer is still down, so another needs a new
    // press.
    if (sSwipeDirection != SwipeDirection::Null || in.pointerReleased()) iTouchStateFlag = 0;
  }
}

SwipeDirection SwipeControls::getSwipeDirection() {
  SwipeDirection d = sSwipeDirection;
  // Reading consumes the swipe, so a second call returns Null until another is recognised.
  if (d != SwipeDirection::Null) sSwipeDirection = SwipeDirection::Null;
  return d;
}

}  // namespace game
