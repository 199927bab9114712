// Checking of MeshCollider content; the collision shape itself is built by PhysicsWorld.
#include "engine/physics/MeshCollider.h"

#include <cmath>
#include <cstddef>

#include "engine/platform/Log.h"
#include "engine/scene/SceneNode.h"

namespace engine {

// Checks a mesh's triangles and signals each change: onCreate and setMesh both store the verdict
// in valid_ and bump version_, which PhysicsWorld compares at its next sync to decide on a
// rebuild.
ENGINE_DEFINE_COMPONENT(MeshCollider)

void MeshCollider::onCreate() {
  valid_ = check();
  // A newly registered body's builtMeshVersion is 0, so this bump makes the first sync build the
  // shape.
  ++version_;
  Collider::onCreate();
}

bool MeshCollider::setMesh(std::vector<Vec3> newVertices, std::vector<int> newIndices) {
  vertices = std::move(newVertices);
  indices = std::move(newIndices);
  valid_ = check();
  ++version_;
  // Needed after a failed check too: the sync then drops the old shape.
  notifyShapeChanged();
  return valid_;
}

bool MeshCollider::check() const {
  const std::string where = "MeshCollider on '" + node().path() + "': ";
  if (indices.size() % 3 != 0) {
    Log::print(where, indices.size(),
               " indices is not a whole number of triangles (3 per triangle); the collider "
               "stays empty");
    return false;
  }
  for (size_t i = 0; i < indices.size(); ++i) {
    int index = indices[i];
    // With 4 vertices, 3 is the last index accepted.
    if (index < 0 || static_cast<size_t>(index) >= vertices.size()) {
      Log::print(where, "index ", index, " at position ", i, " is out of range for ",
                 vertices.size(), " vertices; the collider stays empty");
      return false;
    }
  }
  for (size_t i = 0; i < vertices.size(); ++i) {
    const Vec3& v = vertices[i];
    if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) {
      Log::print(where, "vertex ", i, " is not a finite position; the collider stays empty");
      return false;
    }
  }
  // No indices means false without a log message, so the world builds no shape.
  return !indices.empty();
}

}  // namespace engine
