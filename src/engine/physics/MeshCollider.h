// A static triangle-mesh collider for ground strips: triangles given in the node's local
// space, following the node's transform (scale included). Content sets `vertices` and
// `indices`; track code that generates strips calls setMesh. PhysicsWorld reads the mesh.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/math/Vec3.h"
#include "engine/physics/Collider.h"

namespace engine {

class MeshCollider final : public Collider {
  ENGINE_COMPONENT(MeshCollider)

 public:
  MeshCollider() : Collider(Shape::Mesh) {}

  std::vector<Vec3> vertices;  // local positions
  std::vector<int> indices;    // three vertex indices per triangle, each in [0, vertices.size())

  static void describe(TypeBuilder<MeshCollider>& t) {
    t.field<&MeshCollider::vertices>("vertices").field<&MeshCollider::indices>("indices");
  }

  void onCreate() override;

  // Replaces the mesh. A bad index list is logged once and leaves the collider empty (no
  // triangles: never hit, never touching). Returns whether the mesh was taken.
  bool setMesh(std::vector<Vec3> newVertices, std::vector<int> newIndices);

  // Has a checked, non-empty mesh that the world may build its shape from.
  bool hasMesh() const { return valid_; }
  // Grows with every accepted or rejected setMesh, so the world knows to rebuild its shape.
  uint64_t meshVersion() const { return version_; }

 private:
  // Checks vertices/indices, logs one message naming the node when they are bad.
  bool check() const;

  bool valid_ = false;
  uint64_t version_ = 0;
};

}  // namespace engine
