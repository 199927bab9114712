// Spins the siren light on the police car: the node carrying this component turns about its own
// vertical axis every physics step, speeding up from standstill toward 8 degrees a step. It
// keeps turning while the game is paused. Nothing else calls it.
#pragma once

#include "engine/scene/Component.h"

namespace game {

class SirenRotate : public engine::Component {
  ENGINE_COMPONENT(SirenRotate)

 public:
  // The siren light: this component's own node.
  engine::SceneNode* tBackgroundRotation = nullptr;
  // Degrees turned per physics step, 0 toward 8.
  float fBackgroundRotateValue = 0.0f;

  static void describe(engine::TypeBuilder<SirenRotate>& t);

  void start() override;
  void fixedUpdate() override;
};

}  // namespace game
