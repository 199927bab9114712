// The side sensor on "PlayerSidesCollider": a contact while it is active and energy is left
// is a stumble, handed to the player controller with the front sensor switched off. The front
// sensor and the stumble switch it off and on.
#pragma once

#include "engine/scene/Component.h"

namespace game {

class ControllerScript;
class InGameScript;
class PlayerFrontColliderScript;

class PlayerSidesColliderScript : public engine::Component {
  ENGINE_COMPONENT(PlayerSidesColliderScript)

 public:
  // The sensor reacts to contacts.
  bool bSidesColliderFlag = true;
  InGameScript* hInGameScript = nullptr;
  PlayerFrontColliderScript* hPlayerFrontColliderScript = nullptr;
  ControllerScript* hControllerScript = nullptr;

  static void describe(engine::TypeBuilder<PlayerSidesColliderScript>& t);

  void start() override;
  void onContactBegin(engine::SceneNode& other) override;
  virtual bool isSidesColliderActive();
  virtual void deactivateSidesCollider();
  virtual void activateSidesCollider();

 private:
  // The front sensor, the run controller and the runner were found in start.
  bool wired_ = false;
};

}  // namespace game
