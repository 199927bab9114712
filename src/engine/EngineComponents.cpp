// One call for all engine facilities.
#include "engine/EngineComponents.h"

#include "engine/animation/AnimationComponents.h"
#include "engine/audio/AudioComponents.h"
#include "engine/effects/ParticlePool.h"
#include "engine/physics/PhysicsComponents.h"
#include "engine/render/RenderComponents.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/ui/UiComponents.h"

namespace engine {

// Runs each facility's own registration, then adds ParticlePool straight to the global registry.
// No guard stops a second call, so being idempotent rests on the calls below tolerating repeats.
void registerEngineComponents() {
  registerAnimationComponents();
  registerAudioComponents();
  registerPhysicsComponents();
  registerRenderComponents();
  registerUiComponents();
  ComponentRegistry::global().add<ParticlePool>();
}

}  // namespace engine
