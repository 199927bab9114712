// Field list of the obstacle marker; it has no behaviour of its own.
#include "game/track/ObstacleScript.h"

namespace game {

ENGINE_DEFINE_COMPONENT(ObstacleScript)

void ObstacleScript::describe(engine::TypeBuilder<ObstacleScript>& t) {
  t.field<&ObstacleScript::obstacleAreaType>("obstacleAreaType")
      .field<&ObstacleScript::frequency>("frequency");
}

}  // namespace game
