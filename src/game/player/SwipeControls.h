// Turns one stroke of the primary pointer into at most one swipe (up jump, down duck, right and
// left lane changes), decided as soon as the stroke is long enough. On "Player"; the player
// controller reads the result once a frame. The direction rule is a plain function.
#pragma once

#include <cstdint>

#include "engine/scene/Component.h"
#include "game/player/PlayerEnums.h"

namespace game {

// The direction of a stroke of (inputX, inputY) pixels on a screen `screenWidth` pixels wide:
// Null when it is no longer than screenWidth / 15 (whole numbers) or exactly diagonal.
SwipeDirection classifyStroke(float inputX, float inputY, int screenWidth);

class SwipeControls : public engine::Component {
  ENGINE_COMPONENT(SwipeControls)

 public:
  // The last recognised direction not yet read, or Null.
  SwipeDirection sSwipeDirection = SwipeDirection::Null;
  // Pointer positions in screen pixels, origin lower left, y up.
  float fInitialX = 0, fInitialY = 0;
  float fFinalX = 0, fFinalY = 0;
  float inputX = 0, inputY = 0;
  float slope = 0;  // inputY / inputX, ±infinity for a vertical stroke
  float fDistance = 0;
  // 0 idle, waiting for the pointer to go down; 1 tracking a stroke.
  int32_t iTouchStateFlag = 0;

  static void describe(engine::TypeBuilder<SwipeControls>& t);
  void update() override;
  // The recognised swipe, handed out once; Null when there is none.
  virtual SwipeDirection getSwipeDirection();

 private:
  SwipeDirection swipeDirection();
};

}  // namespace game
