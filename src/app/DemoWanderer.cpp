// Demo motion: deterministic for a seed and an input script.
#include "app/DemoWanderer.h"

#include "engine/loop/Engine.h"
#include "engine/platform/Random.h"

namespace app {

ENGINE_DEFINE_COMPONENT(DemoWanderer)

void DemoWanderer::describe(engine::TypeBuilder<DemoWanderer>& t) {
  t.field<&DemoWanderer::fSpeed>("fSpeed")
      .field<&DemoWanderer::fWander>("fWander")
      .field<&DemoWanderer::fTravelled>("fTravelled")
      .field<&DemoWanderer::iTurns>("iTurns")
      .field<&DemoWanderer::v3Position>("v3Position");
}

// Only notes the pointer's state; the movement happens in fixedUpdate, which reads direction_ at
// its next step.
void DemoWanderer::update() {
  if (engine().input().pointerPressed()) ++iTurns;
  direction_ = engine().input().pointerHeld() ? -1.0f : 1.0f;
}

void DemoWanderer::fixedUpdate() {
  // With fSpeed 10 and a step of 0.02 s this is 0.2 units, or -0.2 while the pointer is held, so
  // fTravelled shrinks again on the way back.
  float step = fSpeed * engine().clock().deltaTime() * direction_;
  fTravelled += step;
  engine::Vec3 p = node().position();
  p.x += step;
  p.z += engine::Random::range(-fWander, fWander);
  node().setPosition(p);
  v3Position = p;
}

}  // namespace app
