// The kinds of element that the element generator places on the track, each with its own
// placement rule. Obstacle templates name theirs in ObstacleScript; the generator gives the
// power-up and currency entries theirs.
#pragma once

#include <cstdint>

namespace game {

// There is no value 2.
enum class ElementType : int32_t {
  SingleLaneObstacle = 0,  // a row of 1 to 8 copies in random lanes
  MultiLaneObstacle = 1,   // one copy on the centre line, spanning the track
  Currency = 3,            // a row of 3 to 6 coins in one lane, each with an element beside it
  Powerup = 4,             // placed only beside currency coins
  Null = 5                 // places nothing
};

}  // namespace game
