// Player operations as the run controller sees them.
#include "game/player/ControllerScript.h"

namespace game {

ENGINE_DEFINE_COMPONENT(ControllerScript)

void ControllerScript::launchGame() {}
void ControllerScript::togglePlayerAnimation(bool) {}
float ControllerScript::getCurrentForwardSpeed() const {
  return 0.0f;
}
bool ControllerScript::isInAir() const {
  return false;
}

float ControllerScript::getCurrentMileage() const {
  return 0.0f;
}

}  // namespace game
