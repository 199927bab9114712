// The front sensor on "PlayerFrontCollider": any contact while it is active is a head-on
// crash, which switches the side sensor off and costs the whole energy. The stumble switches
// it off and on; the player controller moves it with the runner.
#pragma once

#include "engine/scene/Component.h"

namespace game {

class InGameScript;
class PlayerSidesColliderScript;

class PlayerFrontColliderScript : public engine::Component {
  ENGINE_COMPONENT(PlayerFrontColliderScript)

 public:
  // The sensor reacts to contacts.
  bool bFrontColliderFlag = true;
  PlayerSidesColliderScript* hPlayerSidesColliderScript = nullptr;
  InGameScript* hInGameScript = nullptr;

  static void describe(engine::TypeBuilder<PlayerFrontColliderScript>& t);

  void start() override;
  void onContactBegin(engine::SceneNode& other) override;
  virtual bool isFrontColliderActive();
  virtual void activateFrontCollider();
  virtual void deactivateFrontCollider();

 private:
  // The side sensor and the run controller were found in start.
  bool wired_ = false;
};

}  // namespace game
