// Registers the collider component types (BoxCollider, MeshCollider) with the global component
// registry so that scene content can name them. Called once by the application and by tests.
#pragma once

namespace engine {

void registerPhysicsComponents();

}  // namespace engine
