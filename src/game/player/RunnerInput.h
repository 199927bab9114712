// How the player's input maps onto the runner's actions: which key asks for what, and what a
// jump or duck request does given whether the runner is in the air or already ducking. The
// runner's controller reads swipes (SwipeControls) and keys through these same rules.
#pragma once

#include "game/player/PlayerEnums.h"

namespace engine {
class InputState;
}

namespace game {

// The action the keys ask for in this frame, Null for none. One action a frame, first match
// wins: jump (W, Up, pad A), right (D, Right), left (A, Left), duck (S, Down, pad B). A game
// controller's d-pad and stick arrive as the arrows.
SwipeDirection keyAction(const engine::InputState& in);

// What a jump or duck request does now.
enum class ActionResponse {
  None,     // the action is no jump or duck
  TakeOff,  // jump at the next physics step
  Queue,    // keep it in the one-slot queue until the runner can do it
  Duck,     // duck now
  Dive,     // dive down from the air
};

// Jump: take off from the ground, queue in the air. Duck: queue while ducking, duck on the
// ground, dive in the air.
ActionResponse respondTo(SwipeDirection action, bool inAir, bool inDuck);

}  // namespace game
