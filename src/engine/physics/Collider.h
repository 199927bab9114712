// The shared part of BoxCollider and MeshCollider: it enters the scene's PhysicsWorld when it
// is created and leaves it when destroyed. The world reads the shape and the node's transform.
#pragma once

#include "engine/scene/Component.h"

namespace engine {

class PhysicsWorld;

class Collider : public Component {
 public:
  enum class Shape { Box, Mesh };

  explicit Collider(Shape shape) : shape_(shape) {}
  ~Collider() override;

  Shape shape() const { return shape_; }
  // The world this collider is registered with; null when the engine had none at creation.
  PhysicsWorld* world() const { return world_; }

  void onCreate() override;
  void onDestroy() override;

 protected:
  void onEnabledChanged() override;
  // For subclasses whose shape data changed after creation.
  void notifyShapeChanged();

 private:
  friend class PhysicsWorld;

  Shape shape_;
  PhysicsWorld* world_ = nullptr;
  int slot_ = -1;  // index of the collider's entry in the world; -1 when not registered
};

}  // namespace engine
