// GL buffers for models read from glTF files: one vertex array per primitive, with the
// attribute places the scene shaders read (position 0, normal 1, colour 10, texture
// coordinates 11, joints 12, weights 13; 2 to 9 are the per-instance matrix, tint and normal
// matrix). Used by the renderer only; GL stays in the .cpp.
#pragma once

#include "engine/math/Vec3.h"
#include "engine/model/ModelData.h"

namespace engine {

struct ModelGpuPrimitive {
  unsigned vao = 0, vbo = 0, ibo = 0, texture = 0;  // GL names; texture 0 for none
  int indexCount = 0;
  Vec3 center;  // bounding sphere in the mesh node's space
  float radius = 0;
};

// Uploads one primitive with its material's texture (if any) in the current GL context.
ModelGpuPrimitive uploadModelPrimitive(const ModelPrimitive& primitive, const ModelData& model);
void releaseModelGpuPrimitive(ModelGpuPrimitive& p);

}  // namespace engine
