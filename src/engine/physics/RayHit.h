// The result of a line or ray cast: where the closest collider was hit, its surface normal,
// the distance along the cast and the node hit. Filled by PhysicsWorld, read by game code.
#pragma once

#include "engine/math/Vec3.h"

namespace engine {

class SceneNode;

struct RayHit {
  Vec3 point;                 // world position of the hit
  Vec3 normal;                // world surface normal there, length 1
  float distance = 0.0f;      // world units from the cast's start to the point, 0 or more
  SceneNode* node = nullptr;  // node of the collider hit; null on a miss

  bool hit() const { return node != nullptr; }
  explicit operator bool() const { return hit(); }
  // Back to a miss: everything zero and null.
  void clear() { *this = RayHit{}; }
};

}  // namespace engine
