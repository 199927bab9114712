// How the player's input maps onto the runner's actions: which key asks for what, what a jump
// or duck request does given whether the runner is in the air or already ducking, where tilt
// steering heads, and where the pause button takes a tap. The runner's controller reads
// swipes (SwipeControls), keys, the tilt and taps through these same rules.
#pragma once

#include "engine/math/Vec3.h"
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

// Where a runner steering by tilt heads, in lane units (-1 left to 1 right, the motion step
// truncates it): the device's sideways tilt in g × 4.5, turned round on a landscape screen. With
// an editor around the game, the pointer's x stands in for the tilt, in eighths of the screen's
// height from one eighth in.
float tiltSteering(const engine::InputState& in, bool editor);

// Whether a pointer let go at `pointer` taps the pause button whose centre lies at `button` on
// the screen (pixels, origin lower-left): a square a sixth of the screen's width wide, in whole
// pixels, its left and bottom edges inside.
bool tapsPauseButton(engine::Vec2 pointer, engine::Vec3 button, int screenWidth);

}  // namespace game
