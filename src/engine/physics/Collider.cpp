// Registration of colliders with the engine's collision world.
#include "engine/physics/Collider.h"

#include "engine/loop/Engine.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

Collider::~Collider() {
  // A collider freed without its destroy hook (a node dropped outside the scene's bookkeeping)
  // must not leave a dangling entry behind.
  if (world_) world_->removeCollider(*this);
}

void Collider::onCreate() {
  if (PhysicsWorld* w = engine().physics()) w->addCollider(*this);
}

void Collider::onDestroy() {
  if (world_) world_->removeCollider(*this);
}

void Collider::onEnabledChanged() {
  notifyShapeChanged();
}

void Collider::notifyShapeChanged() {
  if (world_) world_->colliderChanged(*this);
}

}  // namespace engine
