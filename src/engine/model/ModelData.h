// A model as the engine holds it once read from a glTF binary file: meshes with normals,
// vertex colours, texture coordinates and joint weights; materials; a node hierarchy; skins;
// and key-framed clips. Plain data with no GL in it, so headless tests, tools and the
// renderer share it. Coordinates are the engine's (left-handed, y up); the glTF reader and
// writer mirror z on the way in and out.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/math/Mat4.h"
#include "engine/math/Quat.h"
#include "engine/math/Vec3.h"

namespace engine {

// Joints a skin may have: the size of the skinned shader's joint array.
constexpr int kMaxModelJoints = 32;

struct ModelVertex {
  Vec3 position;                               // the mesh node's space
  Vec3 normal;                                 // unit
  std::array<float, 4> color{1, 1, 1, 1};      // linear RGBA, each 0..1
  Vec2 uv;                                     // texture coordinates, 0..1 across the picture
  std::array<uint16_t, 4> joints{0, 0, 0, 0};  // indices into the skin's joint list
  std::array<float, 4> weights{0, 0, 0, 0};    // sum to 1 on skinned meshes
};

struct ModelPrimitive {
  std::vector<ModelVertex> vertices;
  std::vector<uint32_t> indices;  // three a triangle, counter-clockwise seen from outside
  int material = -1;              // index into materials, -1 for plain white
  bool hasUv = false;
  bool skinned = false;  // joints and weights are meaningful
};

struct ModelMesh {
  std::string name;
  std::vector<ModelPrimitive> primitives;
};

struct ModelMaterial {
  std::string name;
  std::array<float, 4> baseColor{1, 1, 1, 1};  // RGBA multiplied into the vertex colours
  Vec3 emissive{};                             // RGB added after lighting; 0 for none
  int texture = -1;                            // index into textures, -1 for none
};

// How a texture's coordinates outside 0..1 fold back onto the picture.
enum class ModelWrap : uint8_t { Repeat, ClampToEdge, MirroredRepeat };
// Texel filtering; the mipmap forms are for minification only.
enum class ModelFilter : uint8_t {
  Nearest,
  Linear,
  NearestMipmapNearest,
  LinearMipmapNearest,
  NearestMipmapLinear,
  LinearMipmapLinear,
};

// A file that leaves a setting out gets these: smooth, mipmapped and tiling.
struct ModelSampler {
  ModelFilter magFilter = ModelFilter::Linear;  // Nearest or Linear
  ModelFilter minFilter = ModelFilter::LinearMipmapLinear;
  ModelWrap wrapS = ModelWrap::Repeat;  // across the picture (u)
  ModelWrap wrapT = ModelWrap::Repeat;  // down the picture (v)

  bool operator==(const ModelSampler&) const = default;
};

// A picture and how it is sampled. Two textures may hold the same pixels under different
// samplers.
struct ModelTexture {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;  // width × height × 4 bytes, top row first
  ModelSampler sampler;
};

struct ModelNode {
  std::string name;
  int parent = -1;  // -1 at the top of the model
  std::vector<int> children;
  Vec3 translation{};
  Quat rotation{};
  Vec3 scale{1, 1, 1};
  int mesh = -1;  // index into meshes, -1 for none
  int skin = -1;  // index into skins, for a skinned mesh node

  Mat4 localMatrix() const { return Mat4::trs(translation, rotation, scale); }
};

struct ModelSkin {
  std::string name;
  std::vector<int> joints;        // node indices, at most kMaxModelJoints
  std::vector<Mat4> inverseBind;  // one a joint: model space to the joint's rest space
};

enum class ModelChannelPath : uint8_t { Translation, Rotation, Scale };
enum class ModelInterpolation : uint8_t { Linear, Step };

struct ModelChannel {
  int node = 0;
  ModelChannelPath path = ModelChannelPath::Translation;
  ModelInterpolation interpolation = ModelInterpolation::Linear;
  std::vector<float> times;  // seconds, increasing
  // Three floats a key (translation, scale) or four (rotation, x y z w).
  std::vector<float> values;
};

struct ModelAnimation {
  std::string name;
  float length = 0.0f;  // seconds: the last key time of any channel
  std::vector<ModelChannel> channels;
};

struct ModelData {
  std::string source;  // what the model was read from, for messages
  std::vector<ModelNode> nodes;
  std::vector<int> roots;  // nodes with no parent, in file order
  std::vector<ModelMesh> meshes;
  std::vector<ModelMaterial> materials;
  std::vector<ModelTexture> textures;
  std::vector<ModelSkin> skins;
  std::vector<ModelAnimation> animations;

  // Each node's transform to model space at rest, parents before children.
  std::vector<Mat4> restMatrices() const;
  // Slash path of names from the top of the model ("Hips/Spine/Chest").
  std::string nodePath(int node) const;
  int findNode(const std::string& name) const;
  int findAnimation(const std::string& name) const;
};

}  // namespace engine
