// The animation facility's component types, in one list.
#include "engine/animation/AnimationComponents.h"

#include "engine/animation/Animator.h"
#include "engine/animation/RollingWheels.h"
#include "engine/scene/ComponentRegistry.h"

namespace engine {

void registerAnimationComponents() {
  ComponentRegistry::global().add<Animator>();
  ComponentRegistry::global().add<RollingWheels>();
}

}  // namespace engine
