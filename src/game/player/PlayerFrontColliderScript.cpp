// The partner of a contact is not examined: the scene's layer matrix decides what can touch
// the sensor, and the sensor stays active, so every further contact costs energy again.
#include "game/player/PlayerFrontColliderScript.h"

#include "engine/scene/Scene.h"
#include "engine/scene/Wiring.h"
#include "game/player/PlayerSidesColliderScript.h"
#include "game/run/InGameScript.h"

namespace game {

ENGINE_DEFINE_COMPONENT(PlayerFrontColliderScript)

void PlayerFrontColliderScript::describe(engine::TypeBuilder<PlayerFrontColliderScript>& t) {
  t.field<&PlayerFrontColliderScript::bFrontColliderFlag>("bFrontColliderFlag")
      .field<&PlayerFrontColliderScript::hPlayerSidesColliderScript>("hPlayerSidesColliderScript")
      .field<&PlayerFrontColliderScript::hInGameScript>("hInGameScript");
}

void PlayerFrontColliderScript::start() {
  bFrontColliderFlag = true;
  engine::Wiring need(*this, "a crash ends nothing");
  hPlayerSidesColliderScript = need.on<PlayerSidesColliderScript>("PlayerSidesCollider");
  hInGameScript = need.on<InGameScript>("Player");
  wired_ = need.complete();
}

void PlayerFrontColliderScript::onContactBegin(engine::SceneNode&) {
  if (!wired_ || !bFrontColliderFlag) return;
  hPlayerSidesColliderScript->deactivateSidesCollider();
  hInGameScript->collidedWithObstacle();
}

bool PlayerFrontColliderScript::isFrontColliderActive() {
  return bFrontColliderFlag;
}

void PlayerFrontColliderScript::activateFrontCollider() {
  bFrontColliderFlag = true;
}

void PlayerFrontColliderScript::deactivateFrontCollider() {
  bFrontColliderFlag = false;
}

}  // namespace game
