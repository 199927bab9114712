// Triangle meshes on the CPU, ready to upload: the content primitives (box, cylinder, sphere,
// plane, spot) built once, and a MeshRenderer's own triangles with flat normals. The GL renderer
// turns them into vertex buffers; tests check their shape without a GPU.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/math/Vec3.h"
#include "engine/render/MeshRenderer.h"

namespace engine {

struct MeshVertex {
  Vec3 position;  // node space
  Vec3 normal;    // unit, outward
};

struct MeshData {
  std::vector<MeshVertex> vertices;
  std::vector<uint32_t> indices;  // three a triangle, counter-clockwise seen from outside
  // Opacity of each vertex, 0..1, multiplied into the colour's alpha; empty: all opaque.
  std::vector<float> alphas;
};

// The primitive of that shape (Triangles gives an empty mesh). Sizes as MeshRenderer says.
MeshData buildPrimitive(MeshShape shape);
// The same shape with fewer facets, for instances far from the eye: the cylinder and the sphere
// with half the segments (and rings); the flat-faced shapes as they are.
MeshData buildCoarsePrimitive(MeshShape shape);
// A mesh from positions and triangle indices, each triangle with its own face normal so that
// hard edges stay hard; out-of-range indices and a trailing partial triangle are left out.
MeshData buildTriangleMesh(const std::vector<Vec3>& positions, const std::vector<int>& indices);

}  // namespace engine
