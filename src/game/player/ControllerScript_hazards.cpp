// How a run is lost on the player's side: the death scene that ends in the game-over request,
// the stumble back into the previous lane, and the second probe that confirms a pit.
#include <cmath>

#include "engine/animation/Animator.h"
#include "engine/loop/Engine.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/SceneNode.h"
#include "game/chase/CameraController.h"
#include "game/chase/EnemyController.h"
#include "game/player/ControllerScript.h"
#include "game/player/PlayerFrontColliderScript.h"
#include "game/player/PlayerSidesColliderScript.h"
#include "game/run/CollisionLayers.h"
#include "game/run/InGameScript.h"

namespace game {

bool ControllerScript::DeathScene() {
  flight.bInAir = false;
  tPlayerRotation->setLocalEulerAngles({0.0f, 0.0f, 0.0f});
  switch (hazards.advanceDeath(engine().clock().time())) {
    case DeathStage::Began:
      controls.bControlsEnabled = false;
      aPlayer->crossFade(states_.death, 0.1f);
      hEnemyController->playDeathAnimation();
      events_.raise(RunnerEvent::DeathBegan);
      return false;
    case DeathStage::Over:
      hInGameScript->setupDeathMenu();
      return true;
    case DeathStage::Playing:
      break;
  }
  return false;
}

void ControllerScript::processStumble() {
  hCameraController->setCameraShakeImpulseValue(1);
  lanes.stumbleBack();
  if (hEnemyController->processStumble()) {
    hInGameScript->collidedWithObstacle();
  } else {
    // The stumble clip runs on into the run by itself.
    aPlayer->play(states_.stumble);
    hPlayerFrontColliderScript->activateFrontCollider();
    hPlayerSidesColliderScript->activateSidesCollider();
  }
}

bool ControllerScript::reConfirmPitFalling(engine::Vec3 Desired_Horinzontal_Pos,
                                           float iStrafeDirection) {
  const float z = iStrafeDirection >= 0.0f ? 5.0f : -5.0f;
  const engine::Vec3& h = Desired_Horinzontal_Pos;
  return !engine().physics()->lineCast(h + engine::Vec3(1, 20, z), h + engine::Vec3(0, -100, z),
                                       hitInfo, layers::maskOf(layers::kGround));
}

}  // namespace game
