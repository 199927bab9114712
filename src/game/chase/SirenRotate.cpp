// The spin eases toward its top speed with the step length as the weight, so it takes a few
// seconds of steps to get there.
#include "game/chase/SirenRotate.h"

#include "engine/loop/Engine.h"

namespace game {

ENGINE_DEFINE_COMPONENT(SirenRotate)

void SirenRotate::describe(engine::TypeBuilder<SirenRotate>& t) {
  t.field<&SirenRotate::tBackgroundRotation>("tBackgroundRotation")
      .field<&SirenRotate::fBackgroundRotateValue>("fBackgroundRotateValue");
}

void SirenRotate::start() {
  tBackgroundRotation = &node();
}

void SirenRotate::fixedUpdate() {
  fBackgroundRotateValue = engine::lerp(fBackgroundRotateValue, 8.0f, engine().clock().deltaTime());
  tBackgroundRotation->rotateAboutUp(fBackgroundRotateValue);
}

}  // namespace game
