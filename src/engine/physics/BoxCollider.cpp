// Reflected type of BoxCollider; the collision work lives in PhysicsWorld.
#include "engine/physics/BoxCollider.h"

namespace engine {

ENGINE_DEFINE_COMPONENT(BoxCollider)

}  // namespace engine
