// Every new contact while active is a new stumble; a lost run ignores them.
#include "game/player/PlayerSidesColliderScript.h"

#include "engine/scene/Scene.h"
#include "engine/scene/Wiring.h"
#include "game/player/ControllerScript.h"
#include "game/player/PlayerFrontColliderScript.h"
#include "game/run/InGameScript.h"

namespace game {

// Turns a side contact into a stumble. start looks up the three collaborators and records the
// outcome in wired_, which onContactBegin tests before using them. The flag opens and closes the
// sensor through the activate and deactivate calls; onContactBegin reads it but does not clear it
// itself.
ENGINE_DEFINE_COMPONENT(PlayerSidesColliderScript)

void PlayerSidesColliderScript::describe(engine::TypeBuilder<PlayerSidesColliderScript>& t) {
  t.field<&PlayerSidesColliderScript::bSidesColliderFlag>("bSidesColliderFlag")
      .field<&PlayerSidesColliderScript::hInGameScript>("hInGameScript")
      .field<&PlayerSidesColliderScript::hPlayerFrontColliderScript>("hPlayerFrontColliderScript")
      .field<&PlayerSidesColliderScript::hControllerScript>("hControllerScript");
}

void PlayerSidesColliderScript::start() {
  bSidesColliderFlag = true;
  engine::Wiring need(*this, "a glancing blow does nothing");
  engine::SceneNode* player = need.find("Player");
  hInGameScript = need.on<InGameScript>(player, "Player");
  hPlayerFrontColliderScript = need.on<PlayerFrontColliderScript>("PlayerFrontCollider");
  hControllerScript = need.on<ControllerScript>(player, "Player");
  // Taken after the last lookup, so the result covers all of them.
  wired_ = need.complete();
}

void PlayerSidesColliderScript::onContactBegin(engine::SceneNode&) {
  // wired_ must stay first: short-circuiting then keeps a handle that was not found from being
  // dereferenced.
  if (!wired_ || hInGameScript->isEnergyZero() || !bSidesColliderFlag) return;
  // The front sensor goes off first, so the stumble is processed with it already off.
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
