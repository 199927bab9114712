// tinygltf parses the container and the JSON; everything below checks and converts what the
// engine reads from it, so that a bad file ends in one message instead of a bad read.
#include "engine/model/GltfReader.h"

#include <tiny_gltf.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "engine/model/GltfMirror.h"
#include "engine/model/GltfSamplerCodes.h"
#include "engine/platform/FileText.h"
#include "engine/platform/WebLoaderPicture.h"

namespace engine {

namespace {

// Thrown inside the reader only and turned into the error text at its edge.
struct Fault {
  // The reason alone, without the model's name; readGltf puts that in front when it catches this.
  std::string what;
};

// Marked noreturn so that functions with a result, such as component() and samplerSetting(), can
// end in a call to it without a return after it.
[[noreturn]] void fail(std::string what) {
  throw Fault{std::move(what)};
}

std::string str(size_t n) {
  return std::to_string(n);
}

// Pictures go through the engine's own decoder, which refuses oversized ones before decoding.
bool loadImage(tinygltf::Image* image, const int index, std::string* err, std::string*, int, int,
               const unsigned char* bytes, int size, void*) {
  // Decoded into a local first: when the decoder refuses, tinygltf's image is left as it was.
  Picture picture;
  std::string problem;
  if (!decodeWebPicture({reinterpret_cast<const char*>(bytes), static_cast<size_t>(size)}, picture,
                        problem, kMaxModelTextureSide)) {
    // The text is added to whatever err already holds, and only when tinygltf passed a string to
    // hold it.
    if (err) *err += "image " + std::to_string(index) + ": " + problem;
    return false;
  }
  // These fields tell tinygltf what the pixels now are, four channels of 8 bits, and readMaterials
  // tests the same fields before it trusts the pixel count.
  image->width = picture.width;
  image->height = picture.height;
  image->component = 4;
  image->bits = 8;
  image->pixel_type = TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE;
  image->image = std::move(picture.pixels);
  return true;
}

// A model is one file: nothing it names is opened.
bool refuseFile(std::vector<unsigned char>*, std::string* err, const std::string& name, void*) {
  // Returning false makes the load fail, and this text then reaches the caller through readGltf's
  // error.
  if (err) *err += "refers to the outside file \"" + name + "\"; a model must be self-contained";
  return false;
}
// Said to exist so that the refusal below, with its reason, is what the reader reports.
bool anyFile(const std::string&, void*) {
  return true;
}
std::string samePath(const std::string& path, void*) {
  // Handed back unexpanded, so the refusal quotes the name as the file spells it.
  return path;
}

// Turns a parsed tinygltf model into ModelData. Indices in the file carry over unchanged, because
// materials, textures, meshes, nodes and skins are stored in the file's order and none is skipped.
// Each index is tested before it is used, and the first bad one ends the conversion through
// fail(), which leaves ModelData half filled for readGltf to clear.
class Converter {
 public:
  explicit Converter(const tinygltf::Model& m) : m_(m) {}

  // The order counts, because later steps test their indices against what earlier ones stored:
  // primitives against materials, nodes against meshes, joints and animation targets against
  // nodes. The skinned mesh check needs meshes, nodes and skins together, so it comes after all
  // three.
  void run(ModelData& out) {
    readMaterials(out);
    readMeshes(out);
    readNodes(out);
    readSkins(out);
    checkSkinnedMeshes(out);
    readAnimations(out);
  }

 private:
  // An accessor's elements as floats, `width` per element; integer components are scaled
  // to 0..1 when the accessor says normalised, and kept as whole numbers otherwise.
  std::vector<float> readFloats(int index, const char* what, std::initializer_list<int> types) {
    // Also catches -1, which tinygltf uses for a reference the file does not give.
    if (index < 0 || static_cast<size_t>(index) >= m_.accessors.size())
      fail(std::string(what) + " names accessor " + std::to_string(index) + ", which is not there");
    const tinygltf::Accessor& a = m_.accessors[index];
    const std::string name = "accessor " + std::to_string(index);
    bool typeOk = false;
    // A list because some attributes have more than one form: COLOR_0 may be VEC3 or VEC4.
    for (int t : types) typeOk = typeOk || a.type == t;
    if (!typeOk) fail(name + " (" + what + ") has the wrong element type");
    // A sparse accessor keeps replacements for some elements in other buffer views; reading only
    // the base view would give wrong values without any error.
    if (a.sparse.isSparse) fail(name + " is sparse, which models may not use");
    // tinygltf answers -1 for a type it does not know, which the test below turns into a message
    // before either number is used as a size.
    const int width = tinygltf::GetNumComponentsInType(static_cast<uint32_t>(a.type));
    const int size = tinygltf::GetComponentSizeInBytes(static_cast<uint32_t>(a.componentType));
    if (width <= 0 || size <= 0) fail(name + " has an unknown component type");
    std::vector<float> out;
    // Leaves before the range test, whose count - 1 would wrap round for zero elements.
    if (a.count == 0) return out;
    // glTF lets an accessor without a buffer view stand for zeros; here it is refused like any
    // other bad index.
    if (a.bufferView < 0 || static_cast<size_t>(a.bufferView) >= m_.bufferViews.size())
      fail(name + " names buffer view " + std::to_string(a.bufferView) + ", which is not there");
    const tinygltf::BufferView& view = m_.bufferViews[a.bufferView];
    if (view.buffer < 0 || static_cast<size_t>(view.buffer) >= m_.buffers.size())
      fail("buffer view " + std::to_string(a.bufferView) + " names a buffer that is not there");
    const std::vector<unsigned char>& data = m_.buffers[view.buffer].data;
    // Offset first, then length against what remains: adding the two could overflow, and the
    // subtraction cannot wrap once the first test has passed.
    if (view.byteOffset > data.size() || view.byteLength > data.size() - view.byteOffset)
      fail("buffer view " + std::to_string(a.bufferView) + " reaches past the end of its buffer");
    const size_t element = static_cast<size_t>(width) * static_cast<size_t>(size);
    // A stride of 0 means tightly packed. A VEC3 of floats is 12 bytes, so its stride is 12, or
    // perhaps 32 when it is interleaved with other attributes.
    const size_t stride = view.byteStride ? view.byteStride : element;
    if (stride < element) fail(name + " has a stride shorter than its elements");
    // The first test bounds count so that the multiplication cannot overflow, the second keeps the
    // subtraction from wrapping. The last element needs only its own bytes, not a full stride: 3
    // elements of 12 bytes at stride 32 need 2 * 32 + 12 = 76 bytes, not 96.
    if (a.count > view.byteLength / stride + 1 || a.byteOffset > view.byteLength ||
        (a.count - 1) * stride + element > view.byteLength - a.byteOffset)
      fail(name + " (" + what + ") reads past the end of buffer view " +
           std::to_string(a.bufferView));
    // The two offsets add up: the view's counts from the start of the buffer, the accessor's from
    // the start of the view.
    const unsigned char* base = data.data() + view.byteOffset + a.byteOffset;
    out.resize(a.count * static_cast<size_t>(width));
    for (size_t i = 0; i < a.count; ++i)
      for (int c = 0; c < width; ++c)
        out[i * width + c] = component(base + i * stride + static_cast<size_t>(c) * size,
                                       a.componentType, a.normalized, name);
    return out;
  }

  // Reads one number at p as a float. The caller has already made sure that all its bytes lie
  // inside the buffer.
  static float component(const unsigned char* p, int type, bool normalized,
                         const std::string& name) {
    // Copied with memcpy because the offsets come from the file and need not be aligned for the
    // type. The argument's value is never used, only its type. The bytes are taken in the
    // machine's own order, which has to be little-endian, as glTF's is.
    auto read = [p](auto zero) {
      decltype(zero) v;
      std::memcpy(&v, p, sizeof v);
      return v;
    };
    switch (type) {
      case TINYGLTF_COMPONENT_TYPE_FLOAT: {
        const float f = read(0.0f);
        // Later range checks count on this: a NaN would pass tests such as f < 0 and f >= n, since
        // both are false for it.
        if (!std::isfinite(f)) fail(name + " holds a number that is not finite");
        return f;
      }
      case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
        // Normalised, 255 becomes 1 and 51 becomes 0.2; otherwise 51 stays 51, as joint numbers
        // and indices need.
        return normalized ? read(uint8_t{}) / 255.0f : read(uint8_t{});
      case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT:
        return normalized ? read(uint16_t{}) / 65535.0f : read(uint16_t{});
      case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
        // Whole numbers above 2^24 may be rounded here, which is why readPrimitive limits the
        // vertex count.
        return static_cast<float>(read(uint32_t{}));
      case TINYGLTF_COMPONENT_TYPE_BYTE:
        // Signed types have one more value below zero than above: -128 / 127 is about -1.008, so
        // it is held at -1.
        return normalized ? std::max(read(int8_t{}) / 127.0f, -1.0f) : read(int8_t{});
      case TINYGLTF_COMPONENT_TYPE_SHORT:
        return normalized ? std::max(read(int16_t{}) / 32767.0f, -1.0f) : read(int16_t{});
    }
    // tinygltf also knows sizes for INT and DOUBLE, so those pass the size test in readFloats and
    // are turned away here.
    fail(name + " has an unknown component type");
  }

  // One setting of samplers[index], which must be one of the `known` glTF codes.
  template <typename T, size_t N>
  T samplerSetting(int value, const std::pair<int, T> (&known)[N], size_t index, const char* key) {
    // The tables are passed as arrays, so their length comes from the type and a new code needs
    // only a new table entry.
    for (const auto& [code, setting] : known)
      if (code == value) return setting;
    // The first letter picks the wording: wrapS and wrapT start with w, the two filter keys with
    // m.
    fail("samplers[" + str(index) + "]." + key + " is " + std::to_string(value) +
         ", which is not a glTF " + (key[0] == 'w' ? "wrap mode" : "filter"));
  }

  // The caller has checked the index. Filters the file leaves out keep ModelSampler's defaults,
  // while both wraps are looked up each time.
  ModelSampler readSampler(size_t index) {
    const tinygltf::Sampler& src = m_.samplers[index];
    ModelSampler s;
    // tinygltf leaves -1 for a filter the file does not give and fills in repeat for a wrap.
    if (src.magFilter != -1)
      s.magFilter = samplerSetting(src.magFilter, gltf::kMagFilters, index, "magFilter");
    if (src.minFilter != -1)
      s.minFilter = samplerSetting(src.minFilter, gltf::kMinFilters, index, "minFilter");
    s.wrapS = samplerSetting(src.wrapS, gltf::kWraps, index, "wrapS");
    s.wrapT = samplerSetting(src.wrapT, gltf::kWraps, index, "wrapT");
    return s;
  }

  // Images are collected first and then copied into one ModelTexture per glTF texture, because the
  // engine keeps pixels and sampler together while glTF stores them apart.
  void readMaterials(ModelData& out) {
    std::vector<ModelTexture> images;
    for (const tinygltf::Image& image : m_.images) {
      ModelTexture t;
      t.width = image.width;
      t.height = image.height;
      t.rgba = image.image;
      // The sides are tested for being positive before they are cast, so a negative one cannot
      // turn into a huge size. A 2×2 picture must hold 2 * 2 * 4 = 16 bytes.
      if (image.component != 4 || image.bits != 8 || t.width <= 0 || t.height <= 0 ||
          t.rgba.size() != static_cast<size_t>(t.width) * static_cast<size_t>(t.height) * 4)
        fail("image \"" + image.name + "\" was not decoded to 8-bit RGBA");
      images.push_back(std::move(t));
    }
    for (size_t i = 0; i < m_.textures.size(); ++i) {
      const int source = m_.textures[i].source;
      if (source < 0 || static_cast<size_t>(source) >= images.size())
        fail("texture " + str(i) + " names an image that is not there");
      const int sampler = m_.textures[i].sampler;
      // A negative index is allowed and means that the texture names no sampler; it then keeps the
      // default one.
      if (sampler >= 0 && static_cast<size_t>(sampler) >= m_.samplers.size())
        fail("texture " + str(i) + " names sampler " + std::to_string(sampler) +
             ", which is not there");
      // Copied, not moved: several textures may share one image, each with its own sampler.
      ModelTexture t = images[source];
      if (sampler >= 0) t.sampler = readSampler(static_cast<size_t>(sampler));
      out.textures.push_back(std::move(t));
    }
    for (size_t i = 0; i < m_.materials.size(); ++i) {
      const tinygltf::Material& src = m_.materials[i];
      ModelMaterial mat;
      mat.name = src.name;
      const std::vector<double>& base = src.pbrMetallicRoughness.baseColorFactor;
      // Any other number of values leaves ModelMaterial's default in place; the emissive colour
      // below is treated the same way.
      if (base.size() == 4)
        for (int c = 0; c < 4; ++c) mat.baseColor[c] = static_cast<float>(base[c]);
      if (src.emissiveFactor.size() == 3)
        mat.emissive = {static_cast<float>(src.emissiveFactor[0]),
                        static_cast<float>(src.emissiveFactor[1]),
                        static_cast<float>(src.emissiveFactor[2])};
      const int tex = src.pbrMetallicRoughness.baseColorTexture.index;
      // Negative means no texture, and mat.texture then keeps its default.
      if (tex >= 0) {
        if (static_cast<size_t>(tex) >= m_.textures.size())
          fail("material " + str(i) + " names texture " + std::to_string(tex) +
               ", which is not there");
        // The same number works in out.textures, which has one entry for each glTF texture, in
        // order.
        mat.texture = tex;
      }
      out.materials.push_back(std::move(mat));
    }
  }

  void readMeshes(ModelData& out) {
    for (size_t mi = 0; mi < m_.meshes.size(); ++mi) {
      const tinygltf::Mesh& src = m_.meshes[mi];
      ModelMesh mesh;
      mesh.name = src.name;
      for (size_t pi = 0; pi < src.primitives.size(); ++pi) {
        const std::string where = "mesh " + str(mi) + " primitive " + str(pi);
        mesh.primitives.push_back(readPrimitive(src.primitives[pi], where, out));
      }
      out.meshes.push_back(std::move(mesh));
    }
  }

  // Returns the accessor's index, or -1 if the primitive lacks the attribute. The index is still
  // untested; readFloats does that.
  int attribute(const tinygltf::Primitive& p, const char* name) {
    auto it = p.attributes.find(name);
    return it == p.attributes.end() ? -1 : it->second;
  }

  ModelPrimitive readPrimitive(const tinygltf::Primitive& src, const std::string& where,
                               const ModelData& out) {
    if (src.mode != TINYGLTF_MODE_TRIANGLES) fail(where + " is not a triangle list");
    // The size is cast to int so that -1, a primitive without a material, compares as less and
    // passes; as an unsigned number it would be the largest of all.
    if (src.material >= static_cast<int>(out.materials.size()))
      fail(where + " names material " + std::to_string(src.material) + ", which is not there");
    const int posIndex = attribute(src, "POSITION");
    const int normalIndex = attribute(src, "NORMAL");
    if (posIndex < 0) fail(where + " has no POSITION");
    if (normalIndex < 0) fail(where + " has no NORMAL");
    const std::vector<float> pos = readFloats(posIndex, "POSITION", {TINYGLTF_TYPE_VEC3});
    // POSITION sets the vertex count, and every other attribute has to match it.
    const size_t n = pos.size() / 3;
    // Without this the loops below, which run to n, would read past the end of a shorter
    // attribute.
    auto sameCount = [&](const std::vector<float>& v, size_t width, const char* what) {
      if (v.size() != n * width) fail(where + ": " + what + " and POSITION differ in count");
    };
    const std::vector<float> normal = readFloats(normalIndex, "NORMAL", {TINYGLTF_TYPE_VEC3});
    sameCount(normal, 3, "NORMAL");

    ModelPrimitive p;
    p.material = src.material;
    p.vertices.resize(n);
    for (size_t i = 0; i < n; ++i) {
      ModelVertex& v = p.vertices[i];
      // Position and normal are mirrored alike, (1, 2, 3) to (1, 2, -3), so normals keep pointing
      // out of the surface.
      v.position = gltf::mirror(Vec3{pos[i * 3], pos[i * 3 + 1], pos[i * 3 + 2]});
      v.normal = gltf::mirror(Vec3{normal[i * 3], normal[i * 3 + 1], normal[i * 3 + 2]});
    }
    if (int c = attribute(src, "COLOR_0"); c >= 0) {
      // The type is looked up before readFloats has tested the index, hence the bounds test. A bad
      // index or type takes the 4 and is then reported by readFloats.
      const int width =
          m_.accessors.size() > static_cast<size_t>(c) && m_.accessors[c].type == TINYGLTF_TYPE_VEC3
              ? 3
              : 4;
      const std::vector<float> color =
          readFloats(c, "COLOR_0", {TINYGLTF_TYPE_VEC3, TINYGLTF_TYPE_VEC4});
      sameCount(color, width, "COLOR_0");
      // With VEC3 colours only three channels are written, and alpha keeps ModelVertex's default.
      for (size_t i = 0; i < n; ++i)
        for (int k = 0; k < width; ++k) p.vertices[i].color[k] = color[i * width + k];
    }
    if (int t = attribute(src, "TEXCOORD_0"); t >= 0) {
      const std::vector<float> uv = readFloats(t, "TEXCOORD_0", {TINYGLTF_TYPE_VEC2});
      sameCount(uv, 2, "TEXCOORD_0");
      for (size_t i = 0; i < n; ++i) p.vertices[i].uv = {uv[i * 2], uv[i * 2 + 1]};
      p.hasUv = true;
    }
    const int jointsIndex = attribute(src, "JOINTS_0");
    const int weightsIndex = attribute(src, "WEIGHTS_0");
    // Joints and weights mean something only in pairs, so either both are given or neither.
    if ((jointsIndex >= 0) != (weightsIndex >= 0))
      fail(where + " has one of JOINTS_0 and WEIGHTS_0 without the other");
    if (jointsIndex >= 0) {
      const std::vector<float> joints = readFloats(jointsIndex, "JOINTS_0", {TINYGLTF_TYPE_VEC4});
      const std::vector<float> weights =
          readFloats(weightsIndex, "WEIGHTS_0", {TINYGLTF_TYPE_VEC4});
      sameCount(joints, 4, "JOINTS_0");
      sameCount(weights, 4, "WEIGHTS_0");
      for (size_t i = 0; i < n; ++i)
        for (int k = 0; k < 4; ++k) {
          const float j = joints[i * 4 + k];
          // The value must be whole and fit the uint16_t it is cast to: 3 passes, 0.5 and 65536 do
          // not. Whether the skin has that many joints is tested in checkSkinnedMeshes, since a
          // primitive does not know its skin.
          if (j < 0 || j >= 65536.0f || j != std::floor(j))
            fail(where + ": JOINTS_0 holds " + std::to_string(j) + ", not a joint index");
          p.vertices[i].joints[k] = static_cast<uint16_t>(j);
          p.vertices[i].weights[k] = weights[i * 4 + k];
        }
      p.skinned = true;
    }
    if (src.indices >= 0) {
      // A bad index gives null here and is left for readFloats to report.
      const tinygltf::Accessor* a = static_cast<size_t>(src.indices) < m_.accessors.size()
                                        ? &m_.accessors[src.indices]
                                        : nullptr;
      if (a && a->componentType == TINYGLTF_COMPONENT_TYPE_FLOAT)
        fail(where + ": indices must be whole numbers");
      const std::vector<float> idx = readFloats(src.indices, "indices", {TINYGLTF_TYPE_SCALAR});
      // A float keeps integers exactly only up to 2^24; a bigger mesh is refused rather than
      // read wrong.
      if (n > (1u << 24)) fail(where + " has more vertices than a model may have");
      p.indices.reserve(idx.size());
      for (float f : idx) {
        // Compared as floats, which is exact because n is at most 2^24 here. With 24 vertices, 0
        // to 23 pass and 24 is refused.
        if (f < 0 || f >= static_cast<float>(n))
          fail(where + ": index " + std::to_string(static_cast<long long>(f)) + " is outside its " +
               str(n) + " vertices");
        p.indices.push_back(static_cast<uint32_t>(f));
      }
    } else {
      // Without indices the vertices are used in order, three to a triangle; writing them out lets
      // the rest treat both kinds alike.
      for (size_t i = 0; i < n; ++i) p.indices.push_back(static_cast<uint32_t>(i));
    }
    if (p.indices.size() % 3 != 0) fail(where + " is not a whole number of triangles");
    // Mirroring z turns the winding round; swapping two corners turns it back.
    for (size_t i = 0; i + 2 < p.indices.size(); i += 3)
      std::swap(p.indices[i + 1], p.indices[i + 2]);
    return p;
  }

  // tinygltf leaves the list empty when the file gives no value, so the fallback stands for glTF's
  // default.
  static Vec3 vec3(const std::vector<double>& v, Vec3 fallback) {
    return v.size() == 3
               ? Vec3{static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2])}
               : fallback;
  }

  void readNodes(ModelData& out) {
    const size_t count = m_.nodes.size();
    // Made full size before the loop, because a node writes itself as parent into children that
    // may come later in the list. It also keeps the reference to the current node valid.
    out.nodes.resize(count);
    for (size_t i = 0; i < count; ++i) {
      const tinygltf::Node& src = m_.nodes[i];
      ModelNode& node = out.nodes[i];
      node.name = src.name.empty() ? "node" + str(i) : src.name;
      if (src.mesh >= static_cast<int>(out.meshes.size()))
        fail("node \"" + node.name + "\" names mesh " + std::to_string(src.mesh) +
             ", which is not there");
      // Tested against the file's own skins, since out.skins is filled only after the nodes.
      if (src.skin >= static_cast<int>(m_.skins.size()))
        fail("node \"" + node.name + "\" names skin " + std::to_string(src.skin) +
             ", which is not there");
      node.mesh = src.mesh;
      node.skin = src.skin;
      // A matrix takes the place of separate translation, rotation and scale. It is mirrored
      // before it is split, so the parts come out in the engine's handedness.
      if (src.matrix.size() == 16) {
        Mat4 m;
        // Both sides are column-major, so the numbers are copied in order.
        for (int k = 0; k < 16; ++k) m.m[k] = static_cast<float>(src.matrix[k]);
        decompose(gltf::mirror(m), node);
      } else {
        node.translation = gltf::mirror(vec3(src.translation, {}));
        // Not mirrored: flipping z before and after a scale along the axes cancels out.
        node.scale = vec3(src.scale, {1, 1, 1});
        // Without a rotation the node keeps ModelNode's default. The result is normalised because
        // Quat::inverse() and turning a vector rely on length 1.
        if (src.rotation.size() == 4)
          node.rotation =
              gltf::mirror(
                  Quat{static_cast<float>(src.rotation[0]), static_cast<float>(src.rotation[1]),
                       static_cast<float>(src.rotation[2]), static_cast<float>(src.rotation[3])})
                  .normalized();
      }
      for (int c : src.children) {
        if (c < 0 || static_cast<size_t>(c) >= count)
          fail("node \"" + node.name + "\" names child " + std::to_string(c) +
               ", which is not there");
        // A parent already set means that another node, or this one earlier in its list, has
        // claimed the child. One parent each is also what the cycle check below builds on.
        if (out.nodes[c].parent >= 0 || static_cast<size_t>(c) == i)
          fail("node " + std::to_string(c) + " has more than one parent");
        out.nodes[c].parent = static_cast<int>(i);
        node.children.push_back(c);
      }
    }
    for (size_t i = 0; i < count; ++i)
      if (out.nodes[i].parent < 0) out.roots.push_back(static_cast<int>(i));
    // Every node reachable from a root exactly once: no cycles.
    size_t reached = 0;
    // With one parent each, the walk meets a node at most once. Nodes in a cycle all have a parent
    // inside it, so no root leads to them: if 1 and 2 are each other's child, both are missing
    // from the count.
    std::vector<int> stack = out.roots;
    while (!stack.empty() && reached <= count) {
      const int n = stack.back();
      stack.pop_back();
      ++reached;
      for (int c : out.nodes[n].children) stack.push_back(c);
    }
    if (reached != count) fail("the node hierarchy has a cycle");
  }

  // Splits a matrix built from translation, rotation and positive scale: the length of each of the
  // first three columns is the scale on that axis, and the columns divided by it are the rotation.
  // Lengths carry no sign, and shear has no place in the result.
  static void decompose(const Mat4& m, ModelNode& node) {
    node.translation = m.translation();
    Vec3 axes[3];
    for (int c = 0; c < 3; ++c) {
      axes[c] = {m.m[c * 4], m.m[c * 4 + 1], m.m[c * 4 + 2]};
      const float len = axes[c].magnitude();
      (c == 0 ? node.scale.x : c == 1 ? node.scale.y : node.scale.z) = len;
      // A column of length zero, from a scale of 0, is left as it is instead of being divided by
      // zero.
      if (len > 0) axes[c] = axes[c] / len;
    }
    // Rotation from the orthonormal columns.
    const float trace = axes[0].x + axes[1].y + axes[2].z;
    Quat q;
    // Each of the four cases takes the root for a component that is not small, so that the divisor
    // s, four times that component, stays well away from zero. No rotation has a trace of 3: s = 2
    // * sqrt(4) = 4 and w = 0.25 * 4 = 1.
    if (trace > 0) {
      const float s = std::sqrt(trace + 1.0f) * 2;
      q = {(axes[1].z - axes[2].y) / s, (axes[2].x - axes[0].z) / s, (axes[0].y - axes[1].x) / s,
           0.25f * s};
    } else if (axes[0].x > axes[1].y && axes[0].x > axes[2].z) {
      // Here s is four times x. A half turn about x has the diagonal 1, -1, -1 and a trace of -1:
      // s = 4, x = 1 and w = 0, where the first case would have divided by zero.
      const float s = std::sqrt(1.0f + axes[0].x - axes[1].y - axes[2].z) * 2;
      q = {0.25f * s, (axes[1].x + axes[0].y) / s, (axes[2].x + axes[0].z) / s,
           (axes[1].z - axes[2].y) / s};
    } else if (axes[1].y > axes[2].z) {
      const float s = std::sqrt(1.0f + axes[1].y - axes[0].x - axes[2].z) * 2;
      q = {(axes[1].x + axes[0].y) / s, 0.25f * s, (axes[2].y + axes[1].z) / s,
           (axes[2].x - axes[0].z) / s};
    } else {
      // Reached when z is the largest on the diagonal, or ties with it; s is four times z.
      const float s = std::sqrt(1.0f + axes[2].z - axes[0].x - axes[1].y) * 2;
      q = {(axes[2].x + axes[0].z) / s, (axes[2].y + axes[1].z) / s, 0.25f * s,
           (axes[0].y - axes[1].x) / s};
    }
    // Takes out the rounding left over from the columns and the root.
    node.rotation = q.normalized();
  }

  void readSkins(ModelData& out) {
    for (size_t si = 0; si < m_.skins.size(); ++si) {
      const tinygltf::Skin& src = m_.skins[si];
      ModelSkin skin;
      skin.name = src.name.empty() ? "skin" + str(si) : src.name;
      const std::string where = "skin \"" + skin.name + "\"";
      if (src.joints.empty()) fail(where + " has no joints");
      if (src.joints.size() > static_cast<size_t>(kMaxModelJoints))
        fail(where + " has " + str(src.joints.size()) + " joints; the skinned shader takes " +
             std::to_string(kMaxModelJoints));
      for (int j : src.joints) {
        if (j < 0 || static_cast<size_t>(j) >= out.nodes.size())
          fail(where + " names joint node " + std::to_string(j) + ", which is not there");
        // The order is kept because JOINTS_0 counts within this list, not among the nodes: joint 2
        // of a vertex is the node in joints[2].
        skin.joints.push_back(j);
      }
      // Identity is glTF's default when the file gives no matrices. Either way there is one matrix
      // for each joint.
      skin.inverseBind.assign(skin.joints.size(), Mat4::identity());
      if (src.inverseBindMatrices >= 0) {
        const std::vector<float> m =
            readFloats(src.inverseBindMatrices, "inverseBindMatrices", {TINYGLTF_TYPE_MAT4});
        if (m.size() != skin.joints.size() * 16)
          fail(where + ": inverse bind matrices and joints differ in count");
        for (size_t j = 0; j < skin.joints.size(); ++j) {
          Mat4 ib;
          for (int k = 0; k < 16; ++k) ib.m[k] = m[j * 16 + k];
          // Mirrored the same way as the node matrices, so products of the two stay right: the
          // flips between them cancel.
          skin.inverseBind[j] = gltf::mirror(ib);
        }
      }
      out.skins.push_back(std::move(skin));
    }
  }

  // Done for each node because only a node brings a mesh and a skin together; two nodes may show
  // one mesh with different skins.
  void checkSkinnedMeshes(const ModelData& out) {
    for (const ModelNode& node : out.nodes) {
      if (node.mesh < 0) continue;
      // The skin index was tested in readNodes, and readSkins stored one skin for each in the
      // file.
      const size_t joints = node.skin >= 0 ? out.skins[node.skin].joints.size() : 0;
      for (const ModelPrimitive& p : out.meshes[node.mesh].primitives) {
        if (!p.skinned) continue;
        if (node.skin < 0)
          fail("node \"" + node.name + "\" shows a skinned mesh but names no skin");
        // A joint with weight 0 does not move the vertex, so its index may be anything.
        for (const ModelVertex& v : p.vertices)
          for (int k = 0; k < 4; ++k)
            if (v.weights[k] != 0.0f && v.joints[k] >= joints)
              fail("node \"" + node.name + "\": joint index " + std::to_string(v.joints[k]) +
                   " is out of range of skin \"" + out.skins[node.skin].name + "\" (" +
                   str(joints) + " joints)");
      }
    }
  }

  void readAnimations(ModelData& out) {
    for (size_t ai = 0; ai < m_.animations.size(); ++ai) {
      const tinygltf::Animation& src = m_.animations[ai];
      ModelAnimation anim;
      anim.name = src.name.empty() ? "animation" + str(ai) : src.name;
      const std::string where = "animation \"" + anim.name + "\"";
      for (size_t ci = 0; ci < src.channels.size(); ++ci) {
        const tinygltf::AnimationChannel& ch = src.channels[ci];
        const std::string at = where + " channel " + str(ci);
        if (ch.target_node < 0 || static_cast<size_t>(ch.target_node) >= out.nodes.size())
          fail(at + " targets node " + std::to_string(ch.target_node) + ", which is not there");
        if (ch.sampler < 0 || static_cast<size_t>(ch.sampler) >= src.samplers.size())
          fail(at + " names sampler " + std::to_string(ch.sampler) + ", which is not there");
        const tinygltf::AnimationSampler& sampler = src.samplers[ch.sampler];
        ModelChannel c;
        c.node = ch.target_node;
        // Floats in one key: three for a translation or scale, four for a rotation.
        int width = 3;
        if (ch.target_path == "translation") {
          c.path = ModelChannelPath::Translation;
        } else if (ch.target_path == "rotation") {
          c.path = ModelChannelPath::Rotation;
          width = 4;
        } else if (ch.target_path == "scale") {
          c.path = ModelChannelPath::Scale;
        } else {
          continue;  // morph weights: not used by the engine
        }
        // A missing interpolation means LINEAR in glTF. CUBICSPLINE is refused by name, as its
        // keys carry tangents besides the value.
        if (sampler.interpolation == "STEP")
          c.interpolation = ModelInterpolation::Step;
        else if (sampler.interpolation.empty() || sampler.interpolation == "LINEAR")
          c.interpolation = ModelInterpolation::Linear;
        else
          fail(at + " uses " + sampler.interpolation + " keys; only LINEAR and STEP are read");
        c.times = readFloats(sampler.input, "animation input", {TINYGLTF_TYPE_SCALAR});
        c.values = readFloats(sampler.output, "animation output",
                              {width == 4 ? TINYGLTF_TYPE_VEC4 : TINYGLTF_TYPE_VEC3});
        // Needed for times.back() further down, which must not be called on an empty list.
        if (c.times.empty()) fail(at + " has no keys");
        // 5 rotation keys need 20 floats; the loop below steps through the values by width and
        // relies on this.
        if (c.values.size() != c.times.size() * width)
          fail(at + ": key times and values differ in count");
        for (size_t k = 0; k < c.times.size(); ++k) {
          // Written as not greater, so equal times are refused too: two keys at one moment would
          // leave no time between them to interpolate over.
          if (c.times[k] < 0 || (k > 0 && !(c.times[k] > c.times[k - 1])))
            fail(at + ": key times must start at 0 or later and increase");
          float* v = &c.values[k * width];
          // Translations are mirrored in place by their z, and scales stay as they are, matching
          // readNodes.
          if (width == 3) {
            if (c.path == ModelChannelPath::Translation) v[2] = -v[2];
          } else {
            const Quat q = gltf::mirror(Quat{v[0], v[1], v[2], v[3]}).normalized();
            v[0] = q.x, v[1] = q.y, v[2] = q.z, v[3] = q.w;
          }
        }
        // The animation lasts until the latest last key of its channels: with ends at 1.5 and 2,
        // the length is 2.
        anim.length = std::max(anim.length, c.times.back());
        anim.channels.push_back(std::move(c));
      }
      out.animations.push_back(std::move(anim));
    }
  }

  // A reference, not a copy: the model must outlive the converter.
  const tinygltf::Model& m_;
};

}  // namespace

// On failure returns false with one message in error, starting with sourceName; on success error
// is not touched. Whatever out held before is dropped in both cases.
bool readGltf(std::string_view bytes, const std::string& sourceName, ModelData& out,
              std::string& error) {
  out = ModelData{};
  out.source = sourceName;
  tinygltf::TinyGLTF loader;
  loader.SetImageLoader(&loadImage, nullptr);
  // tinygltf reaches the disk only through these. Nothing is written while loading, so the write
  // callback is null.
  tinygltf::FsCallbacks fs{&anyFile, &samePath, &refuseFile, nullptr, nullptr};
  loader.SetFsCallbacks(fs);
  tinygltf::Model model;
  std::string err, warn;
  // A binary glTF has a 12-byte header and then an 8-byte chunk header, so anything under 20 bytes
  // cannot be one.
  if (bytes.size() < 20 || bytes.substr(0, 4) != "glTF") {
    error = sourceName + ": not a binary glTF file (no \"glTF\" header)";
    return false;
  }
  bool ok = false;
  try {
    ok = loader.LoadBinaryFromMemory(&model, &err, &warn,
                                     reinterpret_cast<const unsigned char*>(bytes.data()),
                                     static_cast<unsigned int>(bytes.size()), "");
  } catch (const std::exception& e) {
    // Leaves ok false, so an exception takes the same way out as an ordinary load error.
    err = e.what();
  }
  if (!ok) {
    while (!err.empty() && (err.back() == '\n' || err.back() == ' ')) err.pop_back();
    // Line breaks inside the text become semicolons to keep it on one line. The trailing ones were
    // cut off first, or the message would end in a semicolon.
    for (char& c : err)
      if (c == '\n') c = ';';
    error = sourceName + ": " + (err.empty() ? "the file is damaged" : err);
    return false;
  }
  try {
    Converter(model).run(out);
  } catch (const Fault& f) {
    // The conversion may have stopped halfway, so out is emptied and the caller never sees part of
    // a model.
    error = sourceName + ": " + f.what;
    out = ModelData{};
    return false;
  }
  return true;
}

bool readGltfFile(const std::filesystem::path& file, ModelData& out, std::string& error) {
  // One read of the whole file (a model runs to hundreds of kilobytes); only a regular file.
  std::string bytes, problem;
  // When the file cannot be read, out stays as the caller passed it, since readGltf, which resets
  // it, is not reached.
  if (!readTextFile(file, bytes, problem)) {
    error = file.string() + ": model file not found or not readable (" + problem + ")";
    return false;
  }
  // The path serves as the source name, so it is stored in the model and starts each error
  // message.
  return readGltf(bytes, file.string(), out, error);
}

}  // namespace engine
