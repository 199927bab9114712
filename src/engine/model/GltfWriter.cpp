// One buffer holds every accessor, each in its own buffer view, aligned to four bytes;
// positions carry the bounds glTF asks for. Coordinates are mirrored back to glTF's
// right-handed space.
#include "engine/model/GltfWriter.h"

#include <tiny_gltf.h>

#include <cstring>
#include <sstream>

#include "engine/model/GltfMirror.h"
#include "engine/model/GltfSamplerCodes.h"

namespace engine {

namespace {

// Turns a ModelData into the bytes of a .glb by filling a tinygltf model and streaming it out.
// writeGlb walks textures, materials, meshes, nodes, skins and animations in that order, and hands
// vertex, index, bind-matrix and key data to Builder::add, which appends it to buffer 0 and
// returns an accessor index for the caller to store. Lists are written in source order, so the
// indices that materials, nodes, skins and channels hold carry over unchanged. The buffer gets its
// final padding after the last add and before the write.
class Builder {
 public:
  tinygltf::Model model;

  Builder() {
    model.asset.version = "2.0";
    model.asset.generator = "getaway model tool";
    // add writes into buffer 0 without checking for it, so it must exist before the first call.
    model.buffers.emplace_back();
  }

  // Takes flat scalars, not vectors: `type` says how many make one element. Bounds left empty stay
  // out of the accessor, and a `target` of 0 means the view is not vertex or index data.
  template <class T>
  int add(const std::vector<T>& data, int componentType, int type, int target,
          std::vector<double> minV = {}, std::vector<double> maxV = {}) {
    std::vector<unsigned char>& buf = model.buffers[0].data;
    while (buf.size() % 4) buf.push_back(0);
    tinygltf::BufferView view;
    view.buffer = 0;
    // Taken after the padding and before the insert, so the view starts on a multiple of four: a
    // buffer of 6 bytes is first filled to 8, and the offset is 8.
    view.byteOffset = buf.size();
    view.byteLength = data.size() * sizeof(T);
    view.target = target;
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
    buf.insert(buf.end(), bytes, bytes + view.byteLength);
    model.bufferViews.push_back(view);
    tinygltf::Accessor a;
    a.bufferView = static_cast<int>(model.bufferViews.size()) - 1;
    a.componentType = componentType;
    a.type = type;
    const int width = tinygltf::GetNumComponentsInType(static_cast<uint32_t>(type));
    // Elements, not scalars: 12 floats written as VEC3 (width 3) give a count of 4.
    a.count = data.size() * (sizeof(T) / sizeof(data[0])) / static_cast<size_t>(width);
    a.minValues = std::move(minV);
    a.maxValues = std::move(maxV);
    model.accessors.push_back(a);
    return static_cast<int>(model.accessors.size()) - 1;
  }
};

std::vector<double> vec(Vec3 v) {
  return {v.x, v.y, v.z};
}

}  // namespace

std::string writeGlb(const ModelData& data, std::string& error) {
  Builder b;
  tinygltf::Model& m = b.model;

  // Each texture gets an image and a sampler of its own, so texture i uses image i and sampler i,
  // and a material's texture index needs no translation. Pictures shared by two textures are
  // written twice.
  for (const ModelTexture& t : data.textures) {
    tinygltf::Image image;
    image.width = t.width;
    image.height = t.height;
    image.component = 4;
    image.bits = 8;
    image.pixel_type = TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE;
    image.image = t.rgba;
    image.mimeType = "image/png";
    m.images.push_back(std::move(image));
    tinygltf::Sampler sampler;
    sampler.magFilter = gltf::codeOf(t.sampler.magFilter, gltf::kMagFilters);
    sampler.minFilter = gltf::codeOf(t.sampler.minFilter, gltf::kMinFilters);
    sampler.wrapS = gltf::codeOf(t.sampler.wrapS, gltf::kWraps);
    sampler.wrapT = gltf::codeOf(t.sampler.wrapT, gltf::kWraps);
    m.samplers.push_back(sampler);
    tinygltf::Texture texture;
    texture.source = static_cast<int>(m.images.size()) - 1;
    texture.sampler = static_cast<int>(m.samplers.size()) - 1;
    m.textures.push_back(texture);
  }
  for (const ModelMaterial& src : data.materials) {
    tinygltf::Material mat;
    mat.name = src.name;
    mat.pbrMetallicRoughness.baseColorFactor = {src.baseColor[0], src.baseColor[1],
                                                src.baseColor[2], src.baseColor[3]};
    // ModelMaterial has no metal or roughness, so these are constants; left out, glTF's default of
    // 1 for both would make the surface fully metallic.
    mat.pbrMetallicRoughness.metallicFactor = 0.0;
    mat.pbrMetallicRoughness.roughnessFactor = 0.8;
    mat.emissiveFactor = vec(src.emissive);
    // -1 is also tinygltf's value for no texture, so it passes straight through.
    mat.pbrMetallicRoughness.baseColorTexture.index = src.texture;
    m.materials.push_back(std::move(mat));
  }

  for (const ModelMesh& src : data.meshes) {
    tinygltf::Mesh mesh;
    mesh.name = src.name;
    for (const ModelPrimitive& p : src.primitives) {
      std::vector<float> pos, normal, color, uv, weights;
      std::vector<uint16_t> joints;
      // Starts inside out, so that the first vertex replaces both corners.
      Vec3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
      for (const ModelVertex& v : p.vertices) {
        // The bounds below are folded from the mirrored position, since they must match the
        // numbers stored: a z range of 1..3 here is -3..-1 in the file.
        const Vec3 q = gltf::mirror(v.position), n = gltf::mirror(v.normal);
        pos.insert(pos.end(), {q.x, q.y, q.z});
        normal.insert(normal.end(), {n.x, n.y, n.z});
        color.insert(color.end(), v.color.begin(), v.color.end());
        uv.insert(uv.end(), {v.uv.x, v.uv.y});
        joints.insert(joints.end(), v.joints.begin(), v.joints.end());
        weights.insert(weights.end(), v.weights.begin(), v.weights.end());
        lo = {std::min(lo.x, q.x), std::min(lo.y, q.y), std::min(lo.z, q.z)};
        hi = {std::max(hi.x, q.x), std::max(hi.y, q.y), std::max(hi.z, q.z)};
      }
      tinygltf::Primitive prim;
      prim.mode = TINYGLTF_MODE_TRIANGLES;
      prim.material = p.material;
      constexpr int kFloat = TINYGLTF_COMPONENT_TYPE_FLOAT;
      constexpr int kArray = TINYGLTF_TARGET_ARRAY_BUFFER;
      prim.attributes["POSITION"] =
          b.add(pos, kFloat, TINYGLTF_TYPE_VEC3, kArray, vec(lo), vec(hi));
      prim.attributes["NORMAL"] = b.add(normal, kFloat, TINYGLTF_TYPE_VEC3, kArray);
      prim.attributes["COLOR_0"] = b.add(color, kFloat, TINYGLTF_TYPE_VEC4, kArray);
      // Coordinates, joints and weights were gathered for all vertices, but go into the file only
      // when the primitive's flags say they mean something.
      if (p.hasUv) prim.attributes["TEXCOORD_0"] = b.add(uv, kFloat, TINYGLTF_TYPE_VEC2, kArray);
      if (p.skinned) {
        prim.attributes["JOINTS_0"] =
            b.add(joints, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT, TINYGLTF_TYPE_VEC4, kArray);
        prim.attributes["WEIGHTS_0"] = b.add(weights, kFloat, TINYGLTF_TYPE_VEC4, kArray);
      }
      // Back to glTF's winding: the mirror turned it round.
      std::vector<uint32_t> indices = p.indices;
      // Triangle 0, 1, 2 becomes 0, 2, 1. The swap works on a copy, as the source model is const.
      for (size_t i = 0; i + 2 < indices.size(); i += 3) std::swap(indices[i + 1], indices[i + 2]);
      prim.indices = b.add(indices, TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT, TINYGLTF_TYPE_SCALAR,
                           TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER);
      mesh.primitives.push_back(std::move(prim));
    }
    m.meshes.push_back(std::move(mesh));
  }

  for (const ModelNode& src : data.nodes) {
    tinygltf::Node node;
    node.name = src.name;
    node.mesh = src.mesh;
    node.skin = src.skin;
    node.children = src.children;
    const Vec3 t = gltf::mirror(src.translation);
    const Quat r = gltf::mirror(src.rotation);
    // Values equal to the defaults are left out; an empty vector is how tinygltf marks a property
    // as absent.
    if (t != Vec3{}) node.translation = vec(t);
    if (!(r == Quat{})) node.rotation = {r.x, r.y, r.z, r.w};
    // Scale needs no mirroring: a factor along z is the same whichever way z points.
    if (src.scale != Vec3{1, 1, 1}) node.scale = vec(src.scale);
    m.nodes.push_back(std::move(node));
  }
  tinygltf::Scene scene;
  scene.nodes = data.roots;
  m.scenes.push_back(scene);
  m.defaultScene = 0;

  for (const ModelSkin& src : data.skins) {
    tinygltf::Skin skin;
    skin.name = src.name;
    skin.joints = src.joints;
    std::vector<float> ib;
    // Sixteen floats a joint, in the order Mat4 stores them, so the MAT4 accessor's count equals
    // the number of matrices.
    for (const Mat4& mat : src.inverseBind) {
      const Mat4 g = gltf::mirror(mat);
      ib.insert(ib.end(), g.m, g.m + 16);
    }
    skin.inverseBindMatrices = b.add(ib, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_MAT4, 0);
    m.skins.push_back(std::move(skin));
  }

  for (const ModelAnimation& src : data.animations) {
    tinygltf::Animation anim;
    anim.name = src.name;
    for (const ModelChannel& c : src.channels) {
      std::vector<float> values = c.values;
      const int width = c.path == ModelChannelPath::Rotation ? 4 : 3;
      // Mirroring z negates a translation's z and a rotation's x and y, so the quaternion (0.5,
      // 0.5, 0.5, 0.5) is written as (-0.5, -0.5, 0.5, 0.5). Scale keys stay as they are. The
      // bound stops before an incomplete last key.
      for (size_t k = 0; k + width <= values.size(); k += width) {
        if (c.path == ModelChannelPath::Translation) values[k + 2] = -values[k + 2];
        if (c.path == ModelChannelPath::Rotation)
          values[k] = -values[k], values[k + 1] = -values[k + 1];
      }
      tinygltf::AnimationSampler sampler;
      // Key times increase, so the first and last are the accessor's bounds; a channel without
      // keys gets 0 for both.
      float lo = c.times.empty() ? 0 : c.times.front(), hi = c.times.empty() ? 0 : c.times.back();
      sampler.input =
          b.add(c.times, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_SCALAR, 0, {lo}, {hi});
      sampler.output = b.add(values, TINYGLTF_COMPONENT_TYPE_FLOAT,
                             width == 4 ? TINYGLTF_TYPE_VEC4 : TINYGLTF_TYPE_VEC3, 0);
      sampler.interpolation = c.interpolation == ModelInterpolation::Step ? "STEP" : "LINEAR";
      anim.samplers.push_back(sampler);
      tinygltf::AnimationChannel channel;
      // One sampler is pushed for each channel, so the two indices run in step.
      channel.sampler = static_cast<int>(anim.samplers.size()) - 1;
      channel.target_node = c.node;
      channel.target_path = c.path == ModelChannelPath::Translation ? "translation"
                            : c.path == ModelChannelPath::Rotation  ? "rotation"
                                                                    : "scale";
      anim.channels.push_back(channel);
    }
    m.animations.push_back(std::move(anim));
  }
  // add pads before its data, not after, so the end is rounded up here: 13 bytes become 16.
  m.buffers[0].data.resize((m.buffers[0].data.size() + 3) / 4 * 4, 0);

  tinygltf::TinyGLTF writer;
  std::ostringstream out;
  // The flags ask for no pretty printing and for the binary form.
  if (!writer.WriteGltfSceneToStream(&m, out, false, true)) {
    error = "tinygltf could not write the model";
    return {};
  }
  return out.str();
}

}  // namespace engine
