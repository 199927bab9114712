// Registers the animation component types with the engine's component registry, so that
// content can name them. Called by the application's registration and by tests.
#pragma once

namespace engine {

// Idempotent.
void registerAnimationComponents();

}  // namespace engine
