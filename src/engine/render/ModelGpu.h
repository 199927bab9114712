// GL buffers for models read from glTF files: one vertex array per primitive, with the
// attribute places the scene shaders read (position 0, normal 1, colour 7, texture
// coordinates 8, joints 9, weights 10; 2 to 6 are the per-instance matrix and tint), and the
// source of the skinned vertex shader, which turns each vertex by its joints' matrices on the
// GPU. Used by the renderer only; GL stays in the .cpp.
#pragma once

#include "engine/math/Vec3.h"
#include "engine/model/ModelData.h"

namespace engine {

struct ModelGpuPrimitive {
  unsigned vao = 0, vbo = 0, ibo = 0, texture = 0;  // GL names; texture 0 for none
  int indexCount = 0;
};

// Uploads one primitive with its material's texture (if any) in the current GL context.
ModelGpuPrimitive uploadModelPrimitive(const ModelPrimitive& primitive, const ModelData& model);
void releaseModelGpuPrimitive(ModelGpuPrimitive& p);

// The skinned vertex shader: the same outputs as the instanced mesh shader, so it links with
// the same fragment shader. Uniforms: uJoints[kMaxModelJoints] (world matrices), uTint.
extern const char* const kSkinnedVertexShader;

}  // namespace engine
