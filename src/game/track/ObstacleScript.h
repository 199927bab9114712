// Marks an obstacle template for the element generator: how the obstacle is placed and how
// often it is chosen. Authored on the template; the generator reads it while it builds its pools.
#pragma once

#include <cstdint>

#include "engine/scene/Component.h"
#include "game/track/ElementType.h"

namespace game {

class ObstacleScript : public engine::Component {
  ENGINE_COMPONENT(ObstacleScript)

 public:
  // SingleLaneObstacle or MultiLaneObstacle.
  ElementType obstacleAreaType = ElementType::SingleLaneObstacle;
  // Weight in the random choice (0 never wins) and base of the pool size 4·frequency + 1.
  int32_t frequency = 0;

  static void describe(engine::TypeBuilder<ObstacleScript>& t);
};

}  // namespace game
