// A small demo component for the engine's own fixture scenes: it walks along x, wanders
// sideways by the shared random generator, and turns back while the pointer is held. Enough to
// show traces that depend on the seed and on scripted input.
#pragma once

#include "engine/scene/Component.h"

namespace app {

class DemoWanderer : public engine::Component {
  ENGINE_COMPONENT(DemoWanderer)

 public:
  float fSpeed = 10.0f;       // units per second along x
  float fWander = 1.0f;       // largest sideways step per physics step, units
  float fTravelled = 0.0f;    // units along x so far, signed
  int iTurns = 0;             // pointer presses seen
  engine::Vec3 v3Position{};  // the node's world position after the last step

  static void describe(engine::TypeBuilder<DemoWanderer>& t);
  void fixedUpdate() override;
  void update() override;

 private:
  float direction_ = 1.0f;
};

}  // namespace app
