// Every new contact while active is a new stumble; a lost run ignores them.
#include "game/player/PlayerSidesColliderScript.h"

#include "engine/scene/Scene.h"
#include "game/player/ControllerScript.h"
#include "game/player/PlayerFrontColliderScript.h"
#include "game/run/InGameScript.h"

namespace game {

ENGINE_DEFINE_COMPONENT(PlayerSidesColliderScript)

void PlayerSidesColliderScript::describe(engine::TypeBuilder<PlayerSidesColliderScript>& t) {
  t.field<&PlayerSidesColliderScript::bSidesColliderFlag>("bSidesColliderFlag")
      .field<&PlayerSidesColliderScript::hInGameScript>("hInGameScript")
      .field<&PlayerSidesColliderScript::hPlayerFrontColliderScript>("hPlayerFrontColliderScript")
      .field<&PlayerSidesColliderScript::hControllerScript>("hControllerScript");
}

void PlayerSidesColliderScript::start() {
  bSidesColliderFlag = true;
  engine::SceneNode* player = scene().find("Player");
  hInGameScript = player->getComponent<InGameScript>();
  hPlayerFrontColliderScript =
      scene().find("PlayerFrontCollider")->getComponent<PlayerFrontColliderScript>();
  hControllerScript = player->getComponent<ControllerScript>();
}

void PlayerSidesColliderScript::onContactBegin(engine::SceneNode&) {
  if (hInGameScript->isEnergyZero() || !bSidesColliderFlag) return;
  hPlayerFrontColliderScript->deactivateFrontCollider();
  hControllerScript->processStumble();
}

bool PlayerSidesColliderScript::isSidesColliderActive() {
  return bSidesColliderFlag;
}

void PlayerSidesColliderScript::deactivateSidesCollider() {
  bSidesColliderFlag = false;
}

void PlayerSidesColliderScript::activateSidesCollider() {
  bSidesColliderFlag = true;
}

}  // namespace game
