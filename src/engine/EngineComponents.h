// Registers every component type the engine itself offers (colliders, animator, audio
// sources, cameras, labels, screen controls) so that content can name them.
#pragma once

namespace engine {

// Idempotent.
void registerEngineComponents();

}  // namespace engine
