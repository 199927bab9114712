// Registration of the collision components; safe to call more than once.
#include "engine/physics/PhysicsComponents.h"

#include "engine/physics/BoxCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/scene/ComponentRegistry.h"

namespace engine {

void registerPhysicsComponents() {
  ComponentRegistry::global().add<BoxCollider>();
  ComponentRegistry::global().add<MeshCollider>();
}

}  // namespace engine
