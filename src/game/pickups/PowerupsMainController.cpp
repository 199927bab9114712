// Power-up operations as the run controller sees them.
#include "game/pickups/PowerupsMainController.h"

namespace game {

ENGINE_DEFINE_COMPONENT(PowerupsMainController)

void PowerupsMainController::deactivateAllPowerups() {}

}  // namespace game
