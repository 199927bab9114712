// The glTF reader and writer: a model written and read back keeps its meshes, materials,
// texture and its sampler, hierarchy, skin and clips; a file's sampler settings reach the model;
// files are really right-handed glTF underneath; and each kind of damaged file is refused with a
// message naming the file and the fault.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include <cmath>
#include <cstring>
#include <nlohmann/json.hpp>

#include "engine/model/GltfReader.h"
#include "engine/model/GltfWriter.h"
#include "support/Expect.h"

namespace engine {
namespace {

using nlohmann::json;
using testing_support::expectNear;

// Two joints in a chain, a quad skinned half to each, a textured emissive material and a clip
// with a linear rotation and a step scale.
ModelData twoJointModel() {
  ModelData m;
  // The closing 0 is the index of the texture pushed just below.
  m.materials.push_back({"glow", {0.5f, 0.25f, 1.0f, 1.0f}, {0.9f, 0.1f, 0.0f}, 0});
  // Two pixels in one row, red then blue, four bytes each. The four sampler settings all differ,
  // so swapping the two filters or the two wrap directions would show.
  m.textures.push_back({2,
                        1,
                        {255, 0, 0, 255, 0, 0, 255, 255},
                        {ModelFilter::Nearest, ModelFilter::NearestMipmapLinear,
                         ModelWrap::ClampToEdge, ModelWrap::MirroredRepeat}});
  ModelPrimitive p;
  p.material = 0;
  p.hasUv = true;
  p.skinned = true;
  const Vec3 corners[4] = {{-1, 0, 0.5f}, {1, 0, 0.5f}, {1, 2, 0.5f}, {-1, 2, 0.5f}};
  for (int i = 0; i < 4; ++i) {
    ModelVertex v;
    v.position = corners[i];
    v.normal = {0, 0, 1};
    // Red grows by 0.1 per corner, which makes vertices that come back in another order
    // noticeable.
    v.color = {0.1f * i, 0.2f, 0.3f, 1.0f};
    v.uv = {i == 1 || i == 2 ? 1.0f : 0.0f, i >= 2 ? 1.0f : 0.0f};
    // These are positions in the skin's joint list, not node indices: corners 0 and 1 use entry 0,
    // which is node 1, and corners 2 and 3 use entry 1, which is node 2.
    v.joints = {static_cast<uint16_t>(i >= 2 ? 1 : 0), 0, 0, 0};
    v.weights = {1, 0, 0, 0};
    p.vertices.push_back(v);
  }
  p.indices = {0, 1, 2, 0, 2, 3};
  m.meshes.push_back({"quad", {p}});
  // The hierarchy is stored both ways, so a node's parent and its parent's child list must agree.
  // The last two fields are the mesh and the skin, with -1 for none.
  ModelNode root{"Root", -1, {1, 3}, {0, 0, 3}, Quat::euler({0, 30, 0}), {1, 1, 1}, -1, -1};
  ModelNode lower{"Lower", 0, {2}, {0, 0, 0}, {}, {1, 1, 1}, -1, -1};
  ModelNode upper{"Upper", 1, {}, {0, 1, 0}, {}, {1, 1, 1}, -1, -1};
  ModelNode skinNode{"Skin", 0, {}, {}, {}, {1, 1, 1}, 0, 0};
  m.nodes = {root, lower, upper, skinNode};
  m.roots = {0};
  // Needs the nodes and roots filled in first. Each inverse bind matrix cancels its joint's rest
  // placement, so the quad is undeformed at rest.
  const std::vector<Mat4> rest = m.restMatrices();
  m.skins.push_back({"body", {1, 2}, {rest[1].inverse(), rest[2].inverse()}});
  ModelAnimation clip{"bend", 0.5f, {}};
  const Quat bent = Quat::euler({0, 0, 90});
  // Values lie end to end, four per rotation key: no turn at time 0 and a quarter turn about z at
  // 0.5. The scale channel below has three per key.
  clip.channels.push_back({2,
                           ModelChannelPath::Rotation,
                           ModelInterpolation::Linear,
                           {0, 0.5f},
                           {0, 0, 0, 1, bent.x, bent.y, bent.z, bent.w}});
  clip.channels.push_back(
      {1, ModelChannelPath::Scale, ModelInterpolation::Step, {0, 0.25f}, {1, 1, 1, 2, 2, 2}});
  m.animations.push_back(clip);
  return m;
}

std::string write(const ModelData& m) {
  std::string error;
  std::string bytes = writeGlb(m, error);
  // EXPECT is used because ASSERT can't return from a function with a result. After a failed write
  // the caller goes on with an empty string.
  EXPECT_FALSE(bytes.empty()) << error;
  return bytes;
}

// A .glb's JSON chunk and binary chunk, and the file put back together from them.
struct Glb {
  json gltf;
  std::string bin;
};
// Copies the bytes because the offset need not be aligned for a uint32_t. It takes the host's byte
// order, which must be little-endian as in the file, and the caller must keep at + 4 within the
// string.
uint32_t word(const std::string& s, size_t at) {
  uint32_t v;
  std::memcpy(&v, s.data() + at, 4);
  return v;
}
Glb split(const std::string& file) {
  // The file header takes 12 bytes, then come the JSON chunk's length at 12, its type at 16 and
  // its text from 20.
  const uint32_t jsonLength = word(file, 12);
  Glb g{json::parse(file.substr(20, jsonLength)), {}};
  const size_t binAt = 20 + jsonLength;
  // The binary chunk starts with its own length and type, four bytes each, so its data begins 8
  // bytes further on.
  g.bin = file.substr(binAt + 8, word(file, binAt));
  return g;
}
std::string join(const Glb& g) {
  // Chunks must end on a four-byte boundary, so the text is padded with spaces, which JSON
  // ignores. The binary part keeps the length it was split with.
  std::string text = g.gltf.dump();
  while (text.size() % 4) text += ' ';
  auto put = [](std::string& s, uint32_t v) { s.append(reinterpret_cast<const char*>(&v), 4); };
  std::string out = "glTF";
  put(out, 2);
  // Counts the file header, two chunk headers and both bodies. With 98 bytes of text padded to 100
  // and 60 of binary, that is 12 + 8 + 100 + 8 + 60 = 188.
  put(out, static_cast<uint32_t>(12 + 8 + text.size() + 8 + g.bin.size()));
  put(out, static_cast<uint32_t>(text.size()));
  out += "JSON" + text;
  put(out, static_cast<uint32_t>(g.bin.size()));
  // The length is given because the chunk type ends in a zero byte, which would otherwise end the
  // string after three letters.
  out += std::string("BIN\0", 4) + g.bin;
  return out;
}

TEST(GltfReader, WhatIsWrittenReadsBackTheSame) {
  const ModelData source = twoJointModel();
  ModelData read;
  std::string error;
  // Stops here on failure, since the checks below index into what was read.
  ASSERT_TRUE(readGltf(write(source), "quad.glb", read, error)) << error;

  ASSERT_EQ(read.meshes.size(), 1u);
  const ModelPrimitive& p = read.meshes[0].primitives.at(0);
  const ModelPrimitive& q = source.meshes[0].primitives[0];
  ASSERT_EQ(p.vertices.size(), 4u);
  // Exact equality means that whatever reordering the file's handedness calls for is undone
  // completely, down to each triangle's first corner.
  EXPECT_EQ(p.indices, q.indices);
  EXPECT_TRUE(p.hasUv && p.skinned);
  for (size_t i = 0; i < 4; ++i) {
    expectNear(p.vertices[i].position, q.vertices[i].position);
    expectNear(p.vertices[i].normal, q.vertices[i].normal);
    EXPECT_NEAR(p.vertices[i].color[0], q.vertices[i].color[0], 1e-6f);
    EXPECT_EQ(p.vertices[i].uv, q.vertices[i].uv);
    EXPECT_EQ(p.vertices[i].joints, q.vertices[i].joints);
  }
  ASSERT_EQ(read.materials.size(), 1u);
  EXPECT_EQ(read.materials[0].baseColor, source.materials[0].baseColor);
  expectNear(read.materials[0].emissive, {0.9f, 0.1f, 0.0f});
  ASSERT_EQ(read.textures.size(), 1u);
  EXPECT_EQ(read.textures[0].rgba, source.textures[0].rgba);
  EXPECT_EQ(read.textures[0].sampler, source.textures[0].sampler);
  EXPECT_EQ(read.materials[0].texture, 0);

  ASSERT_EQ(read.nodes.size(), 4u);
  EXPECT_EQ(read.roots, std::vector<int>{0});
  EXPECT_EQ(read.nodePath(2), "Root/Lower/Upper");
  expectNear(read.nodes[0].translation, {0, 0, 3});
  // Measured as the angle between the two turns, since a quaternion and its negative stand for the
  // same one.
  EXPECT_LT(Quat::angle(read.nodes[0].rotation, source.nodes[0].rotation), 0.01f);
  ASSERT_EQ(read.skins.size(), 1u);
  EXPECT_EQ(read.skins[0].joints, (std::vector<int>{1, 2}));
  // The second joint is the telling one: its matrix combines the root's offset and yaw with the
  // joint's own height, so a mistake in converting any of them shows.
  for (int k = 0; k < 16; ++k)
    EXPECT_NEAR(read.skins[0].inverseBind[1].m[k], source.skins[0].inverseBind[1].m[k], 1e-5f);

  ASSERT_EQ(read.animations.size(), 1u);
  const ModelAnimation& a = read.animations[0];
  EXPECT_EQ(a.name, "bend");
  // The length matches the latest key in the clip, the rotation's second one at 0.5.
  EXPECT_FLOAT_EQ(a.length, 0.5f);
  ASSERT_EQ(a.channels.size(), 2u);
  EXPECT_EQ(a.channels[1].interpolation, ModelInterpolation::Step);
  for (size_t k = 0; k < 8; ++k)
    EXPECT_NEAR(a.channels[0].values[k], source.animations[0].channels[0].values[k], 1e-6f);
}

// A glTF editor must see the model the way the game does: z runs the other way in the file,
// rotations turn the other way about x and y, and triangles keep facing outward.
TEST(GltfReader, FilesHoldRightHandedCoordinates) {
  // Looks at the raw JSON and not through the reader, because a writer and reader that both forgot
  // the conversion would still agree with each other.
  const Glb g = split(write(twoJointModel()));
  const json& node = g.gltf["nodes"][0];
  EXPECT_FLOAT_EQ(node["translation"][2].get<float>(), -3.0f);
  const Quat q = Quat::euler({0, 30, 0});
  // Mirroring z negates a quaternion's x and y and keeps z and w. For a yaw of 30, y is sin 15 =
  // 0.259, so the file holds -0.259.
  EXPECT_NEAR(node["rotation"][1].get<float>(), -q.y, 1e-6f);
  const json& positions =
      g.gltf["accessors"]
            [g.gltf["meshes"][0]["primitives"][0]["attributes"]["POSITION"].get<int>()];
  // Each corner has z = 0.5, so after mirroring the largest z in the accessor is -0.5.
  EXPECT_FLOAT_EQ(positions["max"][2].get<float>(), -0.5f);
}

struct BadFile {
  const char* name;
  // A function, so the file is built inside the test that uses it and a failed write is reported
  // there.
  std::function<std::string()> make;
  const char* fault;  // part of the message
};

std::string truncated() {
  const std::string f = write(twoJointModel());
  // The header still states the full length, so the file promises more than it holds.
  return f.substr(0, f.size() / 2);
}
// Edits the JSON of a good file and rebuilds the chunk lengths around it, so the edit is the one
// thing wrong.
std::string withJson(const std::function<void(json&)>& edit) {
  Glb g = split(write(twoJointModel()));
  edit(g.gltf);
  return join(g);
}
ModelData withManyJoints() {
  ModelData m = twoJointModel();
  std::vector<int> joints;
  // Runs up to and including the limit, which makes one joint too many.
  for (int i = 0; i <= kMaxModelJoints; ++i) {
    m.nodes.push_back(
        {std::string("J").append(std::to_string(i)), -1, {}, {}, {}, {1, 1, 1}, -1, -1});
    // The new nodes have no parent, so they must be listed as roots too.
    m.roots.push_back(static_cast<int>(m.nodes.size()) - 1);
    joints.push_back(static_cast<int>(m.nodes.size()) - 1);
  }
  m.skins[0].joints = joints;
  // The skin needs one inverse bind matrix per joint, so this list grows with the joints and their
  // number stays the sole fault.
  m.skins[0].inverseBind.assign(joints.size(), Mat4::identity());
  return m;
}

class GltfBadFile : public ::testing::TestWithParam<BadFile> {};

TEST_P(GltfBadFile, IsRefusedNamingTheFileAndTheFault) {
  ModelData out;
  std::string error;
  EXPECT_FALSE(readGltf(GetParam().make(), "models/broken.glb", out, error));
  // Searching backwards from position 0 can match at the very start alone, so this checks that the
  // message begins with the file's name.
  EXPECT_EQ(error.rfind("models/broken.glb: ", 0), 0u) << error;
  EXPECT_NE(error.find(GetParam().fault), std::string::npos) << error;
  // A refused file must not leave a half-filled model behind.
  EXPECT_TRUE(out.nodes.empty() && out.meshes.empty());
}

// The function at the end turns each name into a test name, so names must be unique and made of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Faults, GltfBadFile,
    ::testing::Values(
        BadFile{"WrongMagic", [] { return std::string("PNG\x0d pretending to be a model....."); },
                "not a binary glTF"},
        BadFile{"Truncated", &truncated, ""},
        BadFile{"AccessorPastItsBuffer",
                [] { return withJson([](json& j) { j["accessors"][0]["count"] = 100000; }); },
                "reads past the end of buffer view"},
        BadFile{"IndexPastTheVertices",
                [] {
                  // Follows the primitive to its index accessor and on to that accessor's buffer
                  // view, then changes the binary data, leaving the JSON as it was.
                  Glb g = split(write(twoJointModel()));
                  const int acc = g.gltf["meshes"][0]["primitives"][0]["indices"];
                  const json& view =
                      g.gltf["bufferViews"][g.gltf["accessors"][acc]["bufferView"].get<int>()];
                  const uint32_t big = 99;
                  // Overwrites the start of the index data, so the first index becomes 99 where 0
                  // to 3 are valid.
                  std::memcpy(g.bin.data() + view["byteOffset"].get<size_t>(), &big, 4);
                  return join(g);
                },
                "index 99 is outside its 4 vertices"},
        BadFile{"JointIndexOutOfRange",
                [] {
                  ModelData m = twoJointModel();
                  // The fault is put in the model before writing, so the writer has to let it
                  // through for the reader to find.
                  m.meshes[0].primitives[0].vertices[3].joints[0] = 7;
                  return write(m);
                },
                "joint index 7 is out of range of skin \"body\" (2 joints)"},
        BadFile{"MoreJointsThanTheShaderTakes", [] { return write(withManyJoints()); },
                "joints; the skinned shader takes 32"},
        BadFile{"OutsideFile",
                [] {
                  return withJson([](json& j) {
                    j["buffers"].push_back({{"uri", "/etc/passwd"}, {"byteLength", 10}});
                  });
                },
                "outside file"},
        BadFile{"CycleInTheHierarchy",
                [] { return withJson([](json& j) { j["nodes"][2]["children"] = {0}; }); }, "cycle"},
        BadFile{"CubicKeys",
                [] {
                  return withJson([](json& j) {
                    j["animations"][0]["samplers"][0]["interpolation"] = "CUBICSPLINE";
                  });
                },
                "only LINEAR and STEP"},
        BadFile{"UnknownWrapMode",
                [] { return withJson([](json& j) { j["samplers"][0]["wrapT"] = 1234; }); },
                "samplers[0].wrapT is 1234, which is not a glTF wrap mode"},
        BadFile{"MipmapsWhenMagnifying",
                [] { return withJson([](json& j) { j["samplers"][0]["magFilter"] = 9987; }); },
                "samplers[0].magFilter is 9987, which is not a glTF filter"},
        BadFile{"MissingSampler",
                [] { return withJson([](json& j) { j["textures"][0]["sampler"] = 5; }); },
                "texture 0 names sampler 5, which is not there"}),
    [](const auto& info) { return std::string(info.param.name); });

// Each texture takes the settings of the sampler it names; what a sampler leaves out, or a
// texture with no sampler, is smooth, mipmapped and tiling.
TEST(GltfReader, TexturesTakeTheirFilesSamplerSettings) {
  // Default-constructed, so the struct's own defaults are what an absent setting must come back
  // as.
  const ModelSampler plain;
  const ModelSampler clamped{ModelFilter::Nearest, ModelFilter::Linear, ModelWrap::ClampToEdge,
                             ModelWrap::ClampToEdge};
  const ModelSampler mirroredV{plain.magFilter, ModelFilter::LinearMipmapNearest, ModelWrap::Repeat,
                               ModelWrap::MirroredRepeat};
  // One picture under four textures: clamped, no sampler, empty sampler, mirrored down v.
  const std::string file = withJson([](json& j) {
    // The numbers are the OpenGL constants glTF uses. They pair with the samplers above: 9728 is
    // nearest, 9729 linear, 33071 clamp to edge, 9985 linear with nearest mipmap and 33648
    // mirrored repeat.
    j["samplers"] =
        json::array({{{"magFilter", 9728}, {"minFilter", 9729}, {"wrapS", 33071}, {"wrapT", 33071}},
                     json::object(),
                     {{"minFilter", 9985}, {"wrapT", 33648}}});
    j["textures"] = json::array({{{"source", 0}, {"sampler", 0}},
                                 {{"source", 0}},
                                 {{"source", 0}, {"sampler", 1}},
                                 {{"source", 0}, {"sampler", 2}}});
    // Texture 3 uses picture 0 and sampler 2, so a reader that mixed up the three kinds of index
    // would not give 3 below.
    j["materials"][0]["pbrMetallicRoughness"]["baseColorTexture"]["index"] = 3;
  });
  ModelData read;
  std::string error;
  ASSERT_TRUE(readGltf(file, "sampled.glb", read, error)) << error;
  ASSERT_EQ(read.textures.size(), 4u);
  // In the order of the textures, not of the samplers: the second texture names none and the third
  // names the empty one.
  const ModelSampler expected[] = {clamped, plain, plain, mirroredV};
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE("texture " + std::to_string(i));
    EXPECT_EQ(read.textures[i].sampler, expected[i]);
    EXPECT_EQ(read.textures[i].rgba, twoJointModel().textures[0].rgba);
  }
  EXPECT_EQ(read.materials[0].texture, 3);
}

// A file that can't be opened must give false and a message with the full path.
TEST(GltfReader, AMissingFileIsNamed) {
  ModelData out;
  std::string error;
  EXPECT_FALSE(readGltfFile("/nonexistent/models/car.glb", out, error));
  EXPECT_NE(error.find("/nonexistent/models/car.glb"), std::string::npos);
}

// What is not a regular file is refused at once, named with the reason: a FIFO in place of a
// model would otherwise hold the loader forever.
TEST(GltfReader, OnlyARegularFileIsRead) {
  // The process id keeps test runs going on at the same time out of each other's folders.
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("gltf-reader-" + std::to_string(::getpid()));
  // Makes the parent folder as well, which has to exist before the pipe can be created in it.
  std::filesystem::create_directories(dir / "folder.glb");
  // Node's file system under the browser build makes no real named pipe.
#ifdef __EMSCRIPTEN__
  const bool withPipe = false;
#else
  const bool withPipe = true;
  ASSERT_EQ(::mkfifo((dir / "pipe.glb").c_str(), 0600), 0);
#endif
  const struct {
    const char* name;
    const char* reason;
  } cases[] = {{"folder.glb", "is a folder"}, {"pipe.glb", "is not a regular file"}};
  for (const auto& c : cases) {
    // Without a real pipe there is nothing at that path, and the reason given would be a different
    // one.
    if (!withPipe && std::strcmp(c.name, "pipe.glb") == 0) continue;
    ModelData out;
    std::string error;
    EXPECT_FALSE(readGltfFile(dir / c.name, out, error)) << c.name;
    EXPECT_NE(error.find((dir / c.name).string()), std::string::npos) << error;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
  // The loop uses EXPECT, so a failed case still gets here and the folder is removed.
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace engine
