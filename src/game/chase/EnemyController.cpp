// Chaser operations as the player controller sees them.
#include "game/chase/EnemyController.h"

namespace game {

ENGINE_DEFINE_COMPONENT(EnemyController)

void EnemyController::launchEnemy() {}
bool EnemyController::processStumble() {
  return false;
}
void EnemyController::playDeathAnimation() {}

}  // namespace game
