// Fuzzes the glTF model reader with arbitrary files: a refusal must name the file and say
// why, and a model it accepts must hold only indices, joints and keys the renderer and the
// animator can use without further checks.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/model/GltfReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  engine::ModelData model;
  std::string error;
  if (!engine::readGltf(bytes, "fuzz.glb", model, error)) {
    if (error.rfind("fuzz.glb: ", 0) != 0 || !model.nodes.empty()) std::abort();
    return 0;
  }
  for (const engine::ModelMesh& mesh : model.meshes)
    for (const engine::ModelPrimitive& p : mesh.primitives) {
      if (p.indices.size() % 3 != 0) std::abort();
      for (uint32_t i : p.indices)
        if (i >= p.vertices.size()) std::abort();
    }
  for (const engine::ModelNode& node : model.nodes) {
    if (node.mesh >= static_cast<int>(model.meshes.size())) std::abort();
    if (node.skin < 0 || node.mesh < 0) continue;
    const size_t joints = model.skins[node.skin].joints.size();
    if (joints > static_cast<size_t>(engine::kMaxModelJoints)) std::abort();
    for (const engine::ModelPrimitive& p : model.meshes[node.mesh].primitives)
      for (const engine::ModelVertex& v : p.vertices)
        for (int k = 0; k < 4; ++k)
          if (v.weights[k] != 0.0f && v.joints[k] >= joints) std::abort();
  }
  for (const engine::ModelAnimation& a : model.animations)
    for (const engine::ModelChannel& c : a.channels) {
      const size_t width = c.path == engine::ModelChannelPath::Rotation ? 4 : 3;
      if (c.times.empty() || c.values.size() != c.times.size() * width) std::abort();
    }
  (void)model.restMatrices();
  return 0;
}
