// The runner's action enumerations: a recognised swipe (also the queued action) and the side
// of a lane change, whose name is also the animation state the strafe plays.
#pragma once

#include <cstdint>

namespace game {

enum class SwipeDirection : int32_t { Null = 0, Duck = 1, Jump = 2, Right = 3, Left = 4 };
enum class StrafeDirection : int32_t { left = 0, right = 1 };

}  // namespace game
