// A box collider: a box of `size` around `center`, both in the node's local space, that
// follows the node's world position, rotation and scale. Used by game content for obstacles,
// ground pieces, sensors and buttons; PhysicsWorld reads its fields.
#pragma once

#include "engine/math/Vec3.h"
#include "engine/physics/Collider.h"

namespace engine {

class BoxCollider final : public Collider {
  ENGINE_COMPONENT(BoxCollider)

 public:
  BoxCollider() : Collider(Shape::Box) {}

  Vec3 center{0, 0, 0};  // box centre in the node's local space
  Vec3 size{1, 1, 1};    // full edge lengths in local units; the node's scale multiplies them
  // Marks the box as a sensor for the game's own reading; contacts are reported either way.
  bool isTrigger = false;

  // After `center` or `size` changed on a collider already in the world.
  void reshape() { notifyShapeChanged(); }

  static void describe(TypeBuilder<BoxCollider>& t) {
    t.field<&BoxCollider::center>("center")
        .field<&BoxCollider::size>("size")
        .field<&BoxCollider::isTrigger>("isTrigger");
  }
};

}  // namespace engine
