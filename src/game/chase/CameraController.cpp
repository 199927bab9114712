// Camera operations as the run controller sees them.
#include "game/chase/CameraController.h"

namespace game {

ENGINE_DEFINE_COMPONENT(CameraController)

void CameraController::launchGame() {}
void CameraController::setCameraShakeImpulseValue(int) {}

}  // namespace game
