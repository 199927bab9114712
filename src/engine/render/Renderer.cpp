// The GL side of drawing. Once a frame: one walk over the scene gathers meshes, labels and
// cameras, reading the nodes' kept world matrices; each camera keeps the meshes inside its view
// (and nearer than the fog's end), sorted by mesh and material into one instanced call a group,
// opaque groups front to back; a pass is skipped when a later one's opaque panel covers the
// screen. Every instance and glyph of the frame goes to the GPU in one upload each. Work lists
// keep their capacity, so a running scene allocates nothing here.
#include "engine/render/Renderer.h"
#include "engine/render/ShaderProgram.h"

#include "engine/render/GlApi.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <nlohmann/json.hpp>
#include <unordered_map>
#include <vector>

#include "engine/platform/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/GlyphAtlas.h"
#include "engine/render/MeshData.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ScreenTextLabel.h"
#include "engine/render/TextLabel.h"
#include "engine/scene/Scene.h"

namespace engine {

namespace {

constexpr float kAtlasPixelHeight = 64.0f;
// Model matrix (16), colour with alpha (4), normal matrix (9: the model's inverse transpose up
// to scale).
constexpr int kInstanceFloats = 29;
constexpr int kTextFloats = 9;  // position (3), uv (2), colour with alpha (4)

// Light is worked out per vertex: the world is built of flat faces, where a vertex's light is
// the face's, and a software rasteriser spends its time per pixel. Pixels only interpolate the
// lit colour and the distance, and fog it. Soft toon light: a smooth band between the shaded
// and the lit side blended with the plain diffuse term, over a hemisphere ambient (sky above,
// ground below).
const char* kMeshVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aModel0;
layout(location = 3) in vec4 aModel1;
layout(location = 4) in vec4 aModel2;
layout(location = 5) in vec4 aModel3;
layout(location = 6) in vec4 aColor;
layout(location = 7) in vec3 aNormal0;
layout(location = 8) in vec3 aNormal1;
layout(location = 9) in vec3 aNormal2;
uniform mat4 uView;
uniform mat4 uProjection;
uniform vec3 uLightDirection;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uGroundAmbient;
uniform vec3 uCameraPosition;
uniform float uShininess;
uniform float uBend;
out vec4 vColor;
out float vDistance;
void main() {
  mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
  vec4 world = model * vec4(aPosition, 1.0);
  vec3 toEye = uCameraPosition - world.xyz;
  vec3 n = normalize(mat3(aNormal0, aNormal1, aNormal2) * aNormal);
  if (dot(n, toEye) < 0.0) n = -n;  // two-sided: the side facing the eye is lit
  vec3 toLight = -uLightDirection;
  float d = dot(n, toLight);
  float diffuse = 0.55 * smoothstep(-0.05, 0.3, d) + 0.45 * max(d, 0.0);
  vec3 ambient = mix(uGroundAmbient, uAmbient, 0.5 + 0.5 * n.y);
  vec3 halfway = normalize(toLight + normalize(toEye));
  float specular = d > 0.0 ? uShininess * pow(max(dot(n, halfway), 0.0),
                                              mix(4.0, 128.0, uShininess)) : 0.0;
  vColor = vec4(aColor.rgb * (ambient + uLightColor * diffuse) + uLightColor * specular, aColor.a);
  vec4 eye = uView * world;
  vDistance = length(eye.xyz);
  // The far track bends down out of sight (0: flat).
  eye.y -= uBend * eye.z * eye.z;
  gl_Position = uProjection * eye;
}
)";

const char* kMeshFragment = R"(#version 330 core
in vec4 vColor;
in float vDistance;
uniform vec3 uFogColor;
uniform vec2 uFogRange;  // start, 1 / (end - start); a start beyond everything: no fog
out vec4 fragColor;
void main() {
  float f = clamp((vDistance - uFogRange.x) * uFogRange.y, 0.0, 1.0);
  fragColor = vec4(mix(vColor.rgb, uFogColor, f), vColor.a);
}
)";

// The sky: one triangle over the screen at the far plane, drawn after the opaque meshes so
// that only the pixels nothing covers pay for it. A gradient from the horizon to the zenith,
// the sun's disc and glow, and a low skyline of distant blocks in the haze.
const char* kSkyVertex = R"(#version 330 core
uniform mat4 uInverseViewProjection;
uniform vec3 uCameraPosition;
out vec3 vRay;
void main() {
  vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
  vec4 far = uInverseViewProjection * vec4(p, 1.0, 1.0);
  vRay = far.xyz / far.w - uCameraPosition;
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

const char* kSkyFragment = R"(#version 330 core
in vec3 vRay;
uniform vec3 uSkyTop;
uniform vec3 uSkyHorizon;
uniform vec3 uSunColor;
uniform vec3 uSunDirection;  // towards the sun
uniform vec3 uSkylineColor;
out vec4 fragColor;
void main() {
  vec3 dir = normalize(vRay);
  vec3 color = mix(uSkyHorizon, uSkyTop, smoothstep(0.0, 0.45, dir.y));
  float s = max(dot(dir, uSunDirection), 0.0);
  color += uSunColor * (smoothstep(0.9990, 0.9995, s) + 0.35 * s * s * s * s * s * s * s * s);
  // Blocks of varied height in steps of azimuth, lower and hazier far from the middle.
  float azimuth = atan(dir.z, dir.x) * 40.0;
  float cell = floor(azimuth);
  float h = fract(sin(cell * 12.9898) * 43758.5453);
  float top = 0.015 + 0.05 * h * h;
  if (dir.y < top && dir.y > -0.02) color = mix(uSkylineColor, color, 0.35 + 0.4 * dir.y / top);
  fragColor = vec4(color, 1.0);
}
)";

const char* kTextVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProjection;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

const char* kTextFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uAtlas;
out vec4 fragColor;
void main() {
  float coverage = texture(uAtlas, vUv).r;
  if (coverage <= 0.0) discard;
  fragColor = vec4(vColor.rgb, vColor.a * coverage);
}
)";

// Content hash of a triangle mesh, so that copies of one template share a GPU mesh.
uint64_t hashMesh(const MeshRenderer& m) {
  uint64_t h = 1469598103934665603ull;
  auto mix = [&h](const void* data, size_t bytes) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < bytes; ++i) h = (h ^ p[i]) * 1099511628211ull;
  };
  const uint64_t counts[2] = {m.vertices.size(), m.indices.size()};
  mix(counts, sizeof counts);
  if (!m.vertices.empty()) mix(m.vertices.data(), m.vertices.size() * sizeof(Vec3));
  if (!m.indices.empty()) mix(m.indices.data(), m.indices.size() * sizeof(int));
  return h;
}

bool readVec3(const nlohmann::json& obj, const char* key, Vec3& out, const std::string& where) {
  auto it = obj.find(key);
  if (it == obj.end()) return false;
  if (!it->is_array() || it->size() != 3 || !(*it)[0].is_number() || !(*it)[1].is_number() ||
      !(*it)[2].is_number()) {
    Log::print(where, ": settings.render.", key,
               " must be an array of three numbers; kept the "
               "default");
    return false;
  }
  out = {(*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>()};
  return true;
}

bool readNumber(const nlohmann::json& obj, const char* key, float& out, const std::string& where) {
  auto it = obj.find(key);
  if (it == obj.end()) return false;
  if (!it->is_number()) {
    Log::print(where, ": settings.render.", key, " must be a number; kept the default");
    return false;
  }
  out = it->get<float>();
  return true;
}

}  // namespace

struct Renderer::Impl {
  struct GpuMesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei indexCount = 0;
    Vec3 center;  // bounding sphere in node space
    float radius = 0;
    uint64_t hash = 0;
    int users = 0;  // triangle-mesh components showing it; primitives are never freed
    bool live = false;
  };
  struct MeshUse {  // a Triangles component's current GPU mesh
    uint32_t version = 0;
    uint64_t hash = 0;
    int mesh = -1;
    uint64_t seenFrame = 0;
    uint64_t checkedGeneration = 0;
  };
  struct MeshItem {
    int layer;
    uint64_t key;  // transparent bit, mesh, shininess step: see kDepthBits
    Vec3 center;   // bounding sphere, world space
    float radius;
    float instance[kInstanceFloats];
  };
  // A camera's sort key: the item's key above kDepthBits of distance from the eye, so that
  // each group of one mesh and material lists its instances near to far.
  static constexpr int kDepthBits = 16;
  struct SortEntry {
    uint64_t key;
    uint32_t item;
    bool operator<(const SortEntry& o) const { return key != o.key ? key < o.key : item < o.item; }
  };
  struct LabelItem {
    int layer;
    size_t order;  // scene order, so equal layers keep it (a stable sort would allocate)
    const TextLabel* label;
    Mat4 world;
  };
  struct LabelRange {
    int layer;
    GLint first;
    GLsizei count;
  };
  struct CameraItem {
    const Camera* camera;
    size_t order;
  };
  struct Draw {
    int mesh;
    float shininess;
    bool transparent;
    uint32_t nearest;  // quantised distance of the nearest instance
    GLint firstInstance;
    GLsizei instances;
  };
  struct Pass {
    const Camera* camera;
    size_t firstDraw, drawCount;
    Mat4 view, projection;
    bool fogged;
    bool hidden;  // an opaque panel of a later pass covers the whole screen
  };

  GLuint meshProgram = 0, textProgram = 0, skyProgram = 0;
  GLint uView = -1, uProjection = -1, uLightDirection = -1, uLightColor = -1, uAmbient = -1,
        uGroundAmbient = -1, uCameraPosition = -1, uShininess = -1, uBend = -1, uFogColor = -1,
        uFogRange = -1;
  GLint uSkyInverseViewProjection = -1, uSkyCameraPosition = -1, uSkyTop = -1, uSkyHorizon = -1,
        uSunColor = -1, uSunDirection = -1, uSkylineColor = -1;
  GLuint skyVao = 0;
  GLint uTextViewProjection = -1, uAtlas = -1;
  GLuint instanceVbo = 0;
  size_t instanceCapacity = 0;  // bytes
  GLuint textVao = 0, textVbo = 0;
  size_t textCapacity = 0;  // bytes
  GLuint atlasTexture = 0;
  GlyphAtlas atlas;

  std::vector<GpuMesh> meshes;  // 0..3: the primitives by MeshShape
  std::vector<int> freeMeshes;
  std::unordered_map<uint64_t, int> meshByHash;
  std::unordered_map<const MeshRenderer*, MeshUse> uses;
  uint64_t frame = 0;
  uint64_t lastGeneration = 0;

  std::vector<MeshItem> items;
  std::vector<SortEntry> order;  // one camera's visible items, rebuilt for each
  std::vector<LabelItem> labels;
  std::vector<LabelRange> labelRanges;
  std::vector<const ScreenTextLabel*> screenLabels;
  std::vector<CameraItem> cameras;
  std::vector<Draw> draws;
  std::vector<Pass> passes;
  std::vector<float> instanceData;
  std::vector<float> textData;
  std::vector<GlyphQuad> quads;

  int framebufferW = 0, framebufferH = 0;
  int drawCalls = 0, instancesDrawn = 0;

  ~Impl() {
    for (GpuMesh& m : meshes) releaseGpu(m);
    if (instanceVbo) glDeleteBuffers(1, &instanceVbo);
    if (textVbo) glDeleteBuffers(1, &textVbo);
    if (textVao) glDeleteVertexArrays(1, &textVao);
    if (skyVao) glDeleteVertexArrays(1, &skyVao);
    if (skyProgram) glDeleteProgram(skyProgram);
    if (atlasTexture) glDeleteTextures(1, &atlasTexture);
    if (meshProgram) glDeleteProgram(meshProgram);
    if (textProgram) glDeleteProgram(textProgram);
  }

  static void releaseGpu(GpuMesh& m) {
    if (m.vao) glDeleteVertexArrays(1, &m.vao);
    if (m.vbo) glDeleteBuffers(1, &m.vbo);
    if (m.ibo) glDeleteBuffers(1, &m.ibo);
    m = GpuMesh{};
  }

  int upload(const MeshData& data, uint64_t hash) {
    int index;
    if (!freeMeshes.empty()) {
      index = freeMeshes.back();
      freeMeshes.pop_back();
    } else {
      index = static_cast<int>(meshes.size());
      meshes.emplace_back();
    }
    GpuMesh& m = meshes[index];
    m.live = true;
    m.hash = hash;
    m.indexCount = static_cast<GLsizei>(data.indices.size());
    Vec3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
    for (const MeshVertex& v : data.vertices) {
      lo = {std::min(lo.x, v.position.x), std::min(lo.y, v.position.y),
            std::min(lo.z, v.position.z)};
      hi = {std::max(hi.x, v.position.x), std::max(hi.y, v.position.y),
            std::max(hi.z, v.position.z)};
    }
    m.center = data.vertices.empty() ? Vec3{} : (lo + hi) * 0.5f;
    m.radius = 0;
    for (const MeshVertex& v : data.vertices)
      m.radius = std::max(m.radius, (v.position - m.center).magnitude());
    glGenVertexArrays(1, &m.vao);
    glGenBuffers(1, &m.vbo);
    glGenBuffers(1, &m.ibo);
    glBindVertexArray(m.vao);
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    glBufferData(GL_ARRAY_BUFFER, data.vertices.size() * sizeof(MeshVertex),
                 data.vertices.empty() ? nullptr : data.vertices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, data.indices.size() * sizeof(uint32_t),
                 data.indices.empty() ? nullptr : data.indices.data(), GL_STATIC_DRAW);
    for (GLuint a = 2; a <= 9; ++a) {
      glEnableVertexAttribArray(a);
      glVertexAttribDivisor(a, 1);
    }
    glBindVertexArray(0);
    return index;
  }

  void releaseUse(int mesh) {
    if (mesh < static_cast<int>(MeshShape::Triangles)) return;
    GpuMesh& m = meshes[mesh];
    if (--m.users > 0) return;
    meshByHash.erase(m.hash);
    releaseGpu(m);
    freeMeshes.push_back(mesh);
  }

  // The GPU mesh a Triangles component shows now, rebuilt when its data changed.
  int meshFor(const MeshRenderer& r, uint64_t generation) {
    auto [it, fresh] = uses.try_emplace(&r);
    MeshUse& use = it->second;
    use.seenFrame = frame;
    // A component created where a destroyed one lived may reuse its address: re-check the data
    // whenever components were destroyed.
    if (!fresh && use.version == r.meshVersion() && use.checkedGeneration == generation)
      return use.mesh;
    uint64_t hash = hashMesh(r);
    use.version = r.meshVersion();
    use.checkedGeneration = generation;
    if (!fresh && use.mesh >= 0 && use.hash == hash) return use.mesh;
    if (use.mesh >= 0) releaseUse(use.mesh);
    use.hash = hash;
    auto found = meshByHash.find(hash);
    if (found != meshByHash.end()) {
      use.mesh = found->second;
    } else {
      use.mesh = upload(buildTriangleMesh(r.vertices, r.indices), hash);
      meshByHash.emplace(hash, use.mesh);
    }
    ++meshes[use.mesh].users;
    return use.mesh;
  }

  void dropUnseenUses() {
    for (auto it = uses.begin(); it != uses.end();) {
      if (it->second.seenFrame != frame) {
        if (it->second.mesh >= 0) releaseUse(it->second.mesh);
        it = uses.erase(it);
      } else {
        ++it;
      }
    }
  }

  void gather(const SceneNode& node, uint64_t parentStamp, uint64_t generation) {
    if (!node.activeSelf()) return;
    uint64_t stamp = 0;
    const Mat4& world = node.localToWorldBelow(parentStamp, stamp);
    for (const auto& c : node.components()) {
      if (!c->enabled()) continue;
      const ComponentType* type = &c->type();
      if (type == &MeshRenderer::staticType()) {
        const auto& r = static_cast<const MeshRenderer&>(*c);
        if (!r.visible) continue;
        int mesh =
            r.shape == MeshShape::Triangles ? meshFor(r, generation) : static_cast<int>(r.shape);
        if (mesh < 0 || mesh >= static_cast<int>(meshes.size()) || meshes[mesh].indexCount == 0)
          continue;
        const float alpha = std::clamp(r.alpha, 0.0f, 1.0f);
        if (alpha <= 0.0f) continue;
        MeshItem& item = items.emplace_back();
        item.layer = node.layer();
        std::memcpy(item.instance, world.m, sizeof world.m);
        item.instance[16] = r.color.x;
        item.instance[17] = r.color.y;
        item.instance[18] = r.color.z;
        item.instance[19] = alpha;
        writeNormalMatrix(world, item.instance + 20);
        const GpuMesh& g = meshes[mesh];
        item.center = world.transformPoint(g.center);
        item.radius = g.radius * largestScale(world);
        const uint64_t shine =
            static_cast<uint64_t>(std::lround(std::clamp(r.shininess, 0.0f, 1.0f) * 255.0f));
        item.key = ((alpha < 1.0f ? 1ull << 47 : 0) | (static_cast<uint64_t>(mesh) << 8) | shine)
                   << kDepthBits;
      } else if (type == &TextLabel::staticType()) {
        const auto& t = static_cast<const TextLabel&>(*c);
        if (t.visible() && !t.text().empty())
          labels.push_back({node.layer(), labels.size(), &t, world});
      } else if (type == &ScreenTextLabel::staticType()) {
        const auto& t = static_cast<const ScreenTextLabel&>(*c);
        if (t.visible() && !t.text().empty()) screenLabels.push_back(&t);
      } else if (type == &Camera::staticType()) {
        cameras.push_back({static_cast<const Camera*>(c.get()), cameras.size()});
      }
    }
    for (size_t i = 0; i < node.childCount(); ++i) gather(*node.childAt(i), stamp, generation);
  }

  // Normals go through the cofactors of the model's 3 × 3 part: its inverse transpose times the
  // determinant, which keeps directions under any scale; the sign keeps mirrored ones outward.
  static void writeNormalMatrix(const Mat4& w, float* out) {
    const Vec3 c0{w.m[0], w.m[1], w.m[2]}, c1{w.m[4], w.m[5], w.m[6]}, c2{w.m[8], w.m[9], w.m[10]};
    Vec3 n0 = Vec3::cross(c1, c2), n1 = Vec3::cross(c2, c0), n2 = Vec3::cross(c0, c1);
    if (Vec3::dot(c0, n0) < 0) {
      n0 = -n0;
      n1 = -n1;
      n2 = -n2;
    }
    const float v[9] = {n0.x, n0.y, n0.z, n1.x, n1.y, n1.z, n2.x, n2.y, n2.z};
    std::memcpy(out, v, sizeof v);
  }

  static float largestScale(const Mat4& w) {
    const float a = w.m[0] * w.m[0] + w.m[1] * w.m[1] + w.m[2] * w.m[2];
    const float b = w.m[4] * w.m[4] + w.m[5] * w.m[5] + w.m[6] * w.m[6];
    const float c = w.m[8] * w.m[8] + w.m[9] * w.m[9] + w.m[10] * w.m[10];
    return std::sqrt(std::max({a, b, c}));
  }

  void pushTextVertex(Vec3 p, Vec2 uv, Vec3 color) {
    const float v[kTextFloats] = {p.x, p.y, p.z, uv.x, uv.y, color.x, color.y, color.z, 1.0f};
    textData.insert(textData.end(), v, v + kTextFloats);
  }

  // Two triangles a glyph, corners from `corner(x, y)` of line-unit positions.
  template <class Corner>
  void pushQuads(Vec3 color, Corner&& corner) {
    for (const GlyphQuad& q : quads) {
      const Vec3 a = corner(q.min.x, q.min.y), b = corner(q.max.x, q.min.y),
                 c = corner(q.max.x, q.max.y), d = corner(q.min.x, q.max.y);
      pushTextVertex(a, q.uvMin, color);
      pushTextVertex(b, {q.uvMax.x, q.uvMin.y}, color);
      pushTextVertex(c, q.uvMax, color);
      pushTextVertex(a, q.uvMin, color);
      pushTextVertex(c, q.uvMax, color);
      pushTextVertex(d, {q.uvMin.x, q.uvMax.y}, color);
    }
  }

  void buildLabelText() {
    std::sort(labels.begin(), labels.end(), [](const LabelItem& a, const LabelItem& b) {
      return a.layer != b.layer ? a.layer < b.layer : a.order < b.order;
    });
    for (const LabelItem& l : labels) {
      const GLint first = static_cast<GLint>(textData.size() / kTextFloats);
      quads.clear();
      const Vec2 size = atlas.layout(l.label->text(), l.label->alignment(), quads);
      const int anchor = static_cast<int>(l.label->anchor());
      const int column = anchor % 3, row = anchor / 3;
      const float ox = column == 0 ? 0.0f : column == 1 ? -size.x * 0.5f : -size.x;
      const float oy = row == 0 ? 0.0f : row == 1 ? size.y * 0.5f : size.y;
      const float s = l.label->characterSize();
      const Mat4& w = l.world;
      pushQuads(l.label->color(), [&](float x, float y) {
        return w.transformPoint({(x + ox) * s, (y + oy) * s, 0.0f});
      });
      const GLsizei count = static_cast<GLsizei>(textData.size() / kTextFloats) - first;
      if (!labelRanges.empty() && labelRanges.back().layer == l.layer)
        labelRanges.back().count += count;
      else
        labelRanges.push_back({l.layer, first, count});
    }
  }

  void buildScreenText(int w, int h, GLint& first, GLsizei& count) {
    first = static_cast<GLint>(textData.size() / kTextFloats);
    for (const ScreenTextLabel* l : screenLabels) {
      quads.clear();
      const Vec2 size = atlas.layout(l->text(), l->alignment(), quads);
      const Vec2 at = l->pixelPosition(w, h);
      const float fs = l->fontSize();
      const float ox = l->alignment() == TextAlignment::Center  ? -size.x * 0.5f * fs
                       : l->alignment() == TextAlignment::Right ? -size.x * fs
                                                                : 0.0f;
      pushQuads(l->color(), [&](float x, float y) {
        return Vec3{at.x + ox + x * fs, at.y + y * fs, 0.0f};
      });
    }
    count = static_cast<GLsizei>(textData.size() / kTextFloats) - first;
  }

  // The camera's visible items (its layers, inside its view, nearer than the fog's end when
  // fogged) as draws: opaque groups front to back by their nearest instance, so the depth test
  // turns away hidden pixels before they are shaded; then the blended ones.
  void buildDraws(const Camera& cam, const Mat4& viewProjection, Vec3 eye, float farthest) {
    order.clear();
    float planes[6][4];
    for (int p = 0; p < 6; ++p) {
      const int row = p / 2;
      const float sign = p % 2 ? -1.0f : 1.0f;
      float len = 0;
      for (int c = 0; c < 4; ++c) {
        planes[p][c] = viewProjection.m[c * 4 + 3] + sign * viewProjection.m[c * 4 + row];
        if (c < 3) len += planes[p][c] * planes[p][c];
      }
      len = std::sqrt(len);
      for (float& v : planes[p]) v /= len > 0 ? len : 1.0f;
    }
    const float depthScale = static_cast<float>((1 << kDepthBits) - 1) / farthest;
    for (uint32_t i = 0; i < items.size(); ++i) {
      const MeshItem& it = items[i];
      if (!cam.seesLayer(it.layer)) continue;
      bool inside = true;
      for (const auto& pl : planes)
        if (pl[0] * it.center.x + pl[1] * it.center.y + pl[2] * it.center.z + pl[3] < -it.radius) {
          inside = false;
          break;
        }
      if (!inside) continue;
      const float near = std::max((it.center - eye).magnitude() - it.radius, 0.0f);
      if (near > farthest) continue;
      const bool transparent = (it.key >> (kDepthBits + 47)) != 0;
      const uint64_t depth = transparent ? 0 : static_cast<uint64_t>(near * depthScale);
      order.push_back({it.key | depth, i});
    }
    std::sort(order.begin(), order.end());
    const size_t first = draws.size();
    size_t i = 0;
    while (i < order.size()) {
      const uint64_t group = order[i].key >> kDepthBits;
      Draw d;
      d.mesh = static_cast<int>((group >> 8) & 0xFFFFFFFFull);
      d.shininess = static_cast<float>(group & 0xFF) / 255.0f;
      d.transparent = (group >> 47) != 0;
      d.nearest = static_cast<uint32_t>(order[i].key & ((1u << kDepthBits) - 1));
      d.firstInstance = static_cast<GLint>(instanceData.size() / kInstanceFloats);
      d.instances = 0;
      for (; i < order.size() && order[i].key >> kDepthBits == group; ++i) {
        const MeshItem& it = items[order[i].item];
        instanceData.insert(instanceData.end(), it.instance, it.instance + kInstanceFloats);
        ++d.instances;
      }
      draws.push_back(d);
    }
    // Opaque draws sort before blended ones by key; order the opaque ones by distance.
    auto opaqueEnd = std::find_if(draws.begin() + static_cast<std::ptrdiff_t>(first), draws.end(),
                                  [](const Draw& d) { return d.transparent; });
    std::sort(draws.begin() + static_cast<std::ptrdiff_t>(first), opaqueEnd,
              [](const Draw& a, const Draw& b) {
                return a.nearest != b.nearest ? a.nearest < b.nearest : a.mesh < b.mesh;
              });
  }

  static void uploadStream(GLuint buffer, size_t& capacity, const std::vector<float>& data) {
    const size_t bytes = data.size() * sizeof(float);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    if (bytes > capacity) {
      capacity = std::max(bytes, capacity * 2);
      glBufferData(GL_ARRAY_BUFFER, capacity, nullptr, GL_STREAM_DRAW);
    } else {
      glBufferData(GL_ARRAY_BUFFER, capacity, nullptr, GL_STREAM_DRAW);  // orphan last frame's
    }
    if (bytes) glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, data.data());
  }

  void drawMeshes(const Draw& draw) {
    const GpuMesh& mesh = meshes[draw.mesh];
    glBindVertexArray(mesh.vao);
    const size_t base = static_cast<size_t>(draw.firstInstance) * kInstanceFloats * sizeof(float);
    const GLsizei stride = kInstanceFloats * sizeof(float);
    for (GLuint a = 0; a < 5; ++a)
      glVertexAttribPointer(2 + a, 4, GL_FLOAT, GL_FALSE, stride,
                            reinterpret_cast<void*>(base + a * 4 * sizeof(float)));
    for (GLuint a = 0; a < 3; ++a)
      glVertexAttribPointer(7 + a, 3, GL_FLOAT, GL_FALSE, stride,
                            reinterpret_cast<void*>(base + (20 + a * 3) * sizeof(float)));
    glUniform1f(uShininess, draw.shininess);
    glDrawElementsInstanced(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_INT, nullptr,
                            draw.instances);
    ++drawCalls;
    instancesDrawn += draw.instances;
  }

  void drawSky(const Lighting& l, const Mat4& viewProjection, Vec3 eye, Vec3 lightDir) {
    glUseProgram(skyProgram);
    const Mat4 inverse = viewProjection.inverse();
    glUniformMatrix4fv(uSkyInverseViewProjection, 1, GL_FALSE, inverse.m);
    glUniform3f(uSkyCameraPosition, eye.x, eye.y, eye.z);
    glUniform3f(uSkyTop, l.skyTop.x, l.skyTop.y, l.skyTop.z);
    glUniform3f(uSkyHorizon, l.skyHorizon.x, l.skyHorizon.y, l.skyHorizon.z);
    glUniform3f(uSunColor, l.sunColor.x, l.sunColor.y, l.sunColor.z);
    glUniform3f(uSunDirection, -lightDir.x, -lightDir.y, -lightDir.z);
    glUniform3f(uSkylineColor, l.skylineColor.x, l.skylineColor.y, l.skylineColor.z);
    glDepthMask(GL_FALSE);
    glBindVertexArray(skyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glDepthMask(GL_TRUE);
    ++drawCalls;
  }

  // Whether an opaque box or plane of the pass covers all four corners of the screen.
  bool passCoversScreen(const Pass& pass) const {
    const Mat4 vp = pass.projection * pass.view;
    for (size_t d = pass.firstDraw; d < pass.firstDraw + pass.drawCount; ++d) {
      const Draw& draw = draws[d];
      if (draw.transparent || (draw.mesh != static_cast<int>(MeshShape::Box) &&
                               draw.mesh != static_cast<int>(MeshShape::Plane)))
        continue;
      for (GLsizei i = 0; i < draw.instances; ++i) {
        Mat4 model;
        std::memcpy(model.m,
                    &instanceData[static_cast<size_t>(draw.firstInstance + i) * kInstanceFloats],
                    sizeof model.m);
        if (coversScreen(vp * model, draw.mesh == static_cast<int>(MeshShape::Box))) return true;
      }
    }
    return false;
  }

  // The faces of a unit box (or the plane's one face) projected by `mvp`: true when each
  // screen corner lies inside one of them.
  static bool coversScreen(const Mat4& mvp, bool box) {
    static constexpr float kCorner[8][3] = {{-.5f, -.5f, -.5f}, {.5f, -.5f, -.5f}, {.5f, .5f, -.5f},
                                            {-.5f, .5f, -.5f},  {-.5f, -.5f, .5f}, {.5f, -.5f, .5f},
                                            {.5f, .5f, .5f},    {-.5f, .5f, .5f}};
    static constexpr int kFaces[6][4] = {{0, 1, 2, 3}, {4, 5, 6, 7}, {0, 1, 5, 4},
                                         {3, 2, 6, 7}, {0, 3, 7, 4}, {1, 2, 6, 5}};
    static constexpr float kPlane[4][3] = {
        {-.5f, 0, -.5f}, {.5f, 0, -.5f}, {.5f, 0, .5f}, {-.5f, 0, .5f}};
    Vec2 screen[8];
    const int count = box ? 8 : 4;
    for (int i = 0; i < count; ++i) {
      const float* c = box ? kCorner[i] : kPlane[i];
      const Vec4 p = mvp.transformHomogeneous({c[0], c[1], c[2]});
      if (p.w <= 1e-6f || p.z < -p.w || p.z > p.w) return false;
      screen[i] = {p.x / p.w, p.y / p.w};
    }
    static constexpr int kPlaneFace[1][4] = {{0, 1, 2, 3}};
    const int(*faces)[4] = box ? kFaces : kPlaneFace;
    const int faceCount = box ? 6 : 1;
    for (Vec2 corner : {Vec2{-1, -1}, Vec2{1, -1}, Vec2{1, 1}, Vec2{-1, 1}}) {
      bool inOne = false;
      for (int f = 0; f < faceCount && !inOne; ++f) {
        int positive = 0, negative = 0;
        for (int e = 0; e < 4; ++e) {
          const Vec2 a = screen[faces[f][e]], b = screen[faces[f][(e + 1) % 4]];
          const float side = (b.x - a.x) * (corner.y - a.y) - (b.y - a.y) * (corner.x - a.x);
          positive += side > 0;
          negative += side < 0;
        }
        inOne = positive == 0 || negative == 0;
        if (inOne) {
          // A face seen edge-on has no area to cover anything.
          const Vec2 a = screen[faces[f][0]], b = screen[faces[f][1]], c = screen[faces[f][2]];
          if (std::abs((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x)) < 1e-6f)
            inOne = false;
        }
      }
      if (!inOne) return false;
    }
    return true;
  }

  void drawText(const float* viewProjection, GLint first, GLsizei count) {
    if (count <= 0 || !atlasTexture) return;
    glUseProgram(textProgram);
    glUniformMatrix4fv(uTextViewProjection, 1, GL_FALSE, viewProjection);
    glBindVertexArray(textVao);
    glDrawArrays(GL_TRIANGLES, first, count);
    ++drawCalls;
  }
};

std::unique_ptr<Renderer> Renderer::create(std::string& error,
                                           const std::filesystem::path& fontFile) {
  if (!glContextSufficient()) {
    error = "the renderer needs OpenGL 3.3";
    return nullptr;
  }
  auto impl = std::make_unique<Impl>();
  Impl& r = *impl;
  r.meshProgram = buildShaderProgram(kMeshVertex, kMeshFragment, error);
  if (!r.meshProgram) return nullptr;
  r.textProgram = buildShaderProgram(kTextVertex, kTextFragment, error);
  if (!r.textProgram) return nullptr;
  auto loc = [](GLuint p, const char* n) { return glGetUniformLocation(p, n); };
  r.uView = loc(r.meshProgram, "uView");
  r.uProjection = loc(r.meshProgram, "uProjection");
  r.uLightDirection = loc(r.meshProgram, "uLightDirection");
  r.uLightColor = loc(r.meshProgram, "uLightColor");
  r.uAmbient = loc(r.meshProgram, "uAmbient");
  r.uCameraPosition = loc(r.meshProgram, "uCameraPosition");
  r.uShininess = loc(r.meshProgram, "uShininess");
  r.uGroundAmbient = loc(r.meshProgram, "uGroundAmbient");
  r.uBend = loc(r.meshProgram, "uBend");
  r.uFogColor = loc(r.meshProgram, "uFogColor");
  r.uFogRange = loc(r.meshProgram, "uFogRange");
  r.skyProgram = buildShaderProgram(kSkyVertex, kSkyFragment, error);
  if (!r.skyProgram) return nullptr;
  r.uSkyInverseViewProjection = loc(r.skyProgram, "uInverseViewProjection");
  r.uSkyCameraPosition = loc(r.skyProgram, "uCameraPosition");
  r.uSkyTop = loc(r.skyProgram, "uSkyTop");
  r.uSkyHorizon = loc(r.skyProgram, "uSkyHorizon");
  r.uSunColor = loc(r.skyProgram, "uSunColor");
  r.uSunDirection = loc(r.skyProgram, "uSunDirection");
  r.uSkylineColor = loc(r.skyProgram, "uSkylineColor");
  glGenVertexArrays(1, &r.skyVao);
  r.uTextViewProjection = loc(r.textProgram, "uViewProjection");
  r.uAtlas = loc(r.textProgram, "uAtlas");

  r.meshes.reserve(64);
  for (MeshShape s : {MeshShape::Box, MeshShape::Cylinder, MeshShape::Sphere, MeshShape::Plane})
    r.upload(buildPrimitive(s), 0);
  glGenBuffers(1, &r.instanceVbo);

  glGenVertexArrays(1, &r.textVao);
  glGenBuffers(1, &r.textVbo);
  glBindVertexArray(r.textVao);
  glBindBuffer(GL_ARRAY_BUFFER, r.textVbo);
  r.textCapacity = 4096 * kTextFloats * sizeof(float);
  glBufferData(GL_ARRAY_BUFFER, r.textCapacity, nullptr, GL_STREAM_DRAW);
  const GLsizei stride = kTextFloats * sizeof(float);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * 4));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(5 * 4));
  glBindVertexArray(0);

  const std::filesystem::path font = fontFile.empty() ? defaultFontFile() : fontFile;
  std::string fontError;
  if (r.atlas.load(font, kAtlasPixelHeight, fontError)) {
    glGenTextures(1, &r.atlasTexture);
    glBindTexture(GL_TEXTURE_2D, r.atlasTexture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, r.atlas.width(), r.atlas.height(), 0, GL_RED,
                 GL_UNSIGNED_BYTE, r.atlas.pixels().data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  } else {
    Log::print("Renderer: ", fontError, "; text labels are not drawn");
  }

  r.items.reserve(1024);
  r.order.reserve(1024);
  r.labels.reserve(64);
  r.labelRanges.reserve(64);
  r.screenLabels.reserve(16);
  r.cameras.reserve(8);
  r.draws.reserve(256);
  r.passes.reserve(8);
  r.instanceData.reserve(1024 * kInstanceFloats);
  r.textData.reserve(4096 * kTextFloats);
  r.quads.reserve(256);
  r.uses.reserve(256);
  r.meshByHash.reserve(256);
  if (glGetError() != GL_NO_ERROR) {
    error = "the GL context refused the renderer's setup";
    return nullptr;
  }
  return std::unique_ptr<Renderer>(new Renderer(std::move(impl)));
}

Renderer::Renderer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Renderer::~Renderer() = default;

bool Renderer::hasFont() const {
  return impl_->atlasTexture != 0;
}

void Renderer::setFramebufferSize(int width, int height) {
  impl_->framebufferW = width;
  impl_->framebufferH = height;
}

void Renderer::onSceneLoaded(Engine& engine, const nlohmann::json& settings) {
  lighting_ = Lighting{};
  if (!settings.is_object()) return;
  auto it = settings.find("render");
  if (it == settings.end()) return;
  const std::string where = engine.sceneFile().string();
  if (!it->is_object()) {
    Log::print(where, ": settings.render must be an object; kept the default lighting");
    return;
  }
  readVec3(*it, "lightDirection", lighting_.direction, where);
  readVec3(*it, "lightColor", lighting_.color, where);
  readVec3(*it, "ambientColor", lighting_.ambient, where);
  if (readVec3(*it, "fogColor", lighting_.fogColor, where)) lighting_.fogColorSet = true;
  readNumber(*it, "fogStart", lighting_.fogStart, where);
  readNumber(*it, "fogEnd", lighting_.fogEnd, where);
  if (readVec3(*it, "groundAmbientColor", lighting_.groundAmbient, where))
    lighting_.groundAmbientSet = true;
  if (auto sky = it->find("sky"); sky != it->end()) {
    if (sky->is_boolean())
      lighting_.sky = sky->get<bool>();
    else
      Log::print(where, ": settings.render.sky must be true or false; kept the default");
  }
  readVec3(*it, "skyTopColor", lighting_.skyTop, where);
  readVec3(*it, "skyHorizonColor", lighting_.skyHorizon, where);
  readVec3(*it, "sunColor", lighting_.sunColor, where);
  readVec3(*it, "skylineColor", lighting_.skylineColor, where);
  readNumber(*it, "horizonBend", lighting_.bend, where);
}

void Renderer::render(Engine& engine) {
  Impl& r = *impl_;
  ++r.frame;
  r.drawCalls = 0;
  r.instancesDrawn = 0;
  const int w = r.framebufferW > 0 ? r.framebufferW : engine.input().screenWidth();
  const int h = r.framebufferH > 0 ? r.framebufferH : engine.input().screenHeight();
  if (w <= 0 || h <= 0) return;

  r.items.clear();
  r.labels.clear();
  r.labelRanges.clear();
  r.screenLabels.clear();
  r.cameras.clear();
  r.draws.clear();
  r.passes.clear();
  r.instanceData.clear();
  r.textData.clear();

  Scene& scene = engine.scene();
  const uint64_t generation = scene.destroyGeneration();
  for (size_t i = 0; i < scene.rootCount(); ++i) r.gather(*scene.rootAt(i), 0, generation);
  if (generation != r.lastGeneration) {
    r.dropUnseenUses();
    r.lastGeneration = generation;
  }
  std::sort(r.cameras.begin(), r.cameras.end(),
            [](const Impl::CameraItem& a, const Impl::CameraItem& b) {
              return a.camera->depth() != b.camera->depth() ? a.camera->depth() < b.camera->depth()
                                                            : a.order < b.order;
            });
  const float aspect = static_cast<float>(w) / static_cast<float>(h);
  const bool fogOn = engine.renderSettings().fog && lighting_.fogEnd > lighting_.fogStart;
  for (const Impl::CameraItem& c : r.cameras) {
    const Camera& cam = *c.camera;
    Impl::Pass pass{&cam,
                    r.draws.size(),
                    0,
                    cam.viewMatrix(),
                    cam.projectionMatrix(aspect),
                    fogOn && !cam.clearDepthOnly(),
                    false};
    // Overlay cameras (the HUD) draw close to the eye and are never fogged; a fogged camera sees
    // nothing past the fog's end.
    const float farthest = pass.fogged ? std::min(lighting_.fogEnd, cam.farClip()) : cam.farClip();
    r.buildDraws(cam, pass.projection * pass.view, cam.node().position(), farthest);
    pass.drawCount = r.draws.size() - pass.firstDraw;
    r.passes.push_back(pass);
  }
  // A pass whose opaque panel fills the screen hides every pass drawn before it.
  for (size_t p = r.passes.size(); p-- > 1;) {
    if (r.passCoversScreen(r.passes[p])) {
      for (size_t q = 0; q < p; ++q) r.passes[q].hidden = true;
      break;
    }
  }
  if (r.atlasTexture) r.buildLabelText();
  GLint screenFirst = 0;
  GLsizei screenCount = 0;
  if (r.atlasTexture) r.buildScreenText(w, h, screenFirst, screenCount);

  Impl::uploadStream(r.instanceVbo, r.instanceCapacity, r.instanceData);
  Impl::uploadStream(r.textVbo, r.textCapacity, r.textData);
  if (r.atlasTexture) {
    // The text VAO keeps its attribute pointers; the buffer was re-specified in place.
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, r.atlasTexture);
    glUseProgram(r.textProgram);
    glUniform1i(r.uAtlas, 0);
  }

  glViewport(0, 0, w, h);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  // Fog takes the colour of the sky: its horizon when there is one, else the first camera's
  // clear colour, unless content set one.
  Vec3 fogColor = lighting_.fogColor;
  if (!lighting_.fogColorSet) {
    if (lighting_.sky)
      fogColor = lighting_.skyHorizon;
    else
      for (const Impl::CameraItem& c : r.cameras)
        if (c.camera->clearColor() && !c.camera->clearDepthOnly()) {
          fogColor = *c.camera->clearColor();
          break;
        }
  }
  const Vec3 lightDir = lighting_.direction.normalized().sqrMagnitude() > 0
                            ? lighting_.direction.normalized()
                            : Vec3{0, -1, 0};
  bool skyDrawn = false;

  for (const Impl::Pass& pass : r.passes) {
    const Camera& cam = *pass.camera;
    if (cam.clearDepthOnly() || !cam.clearColor()) {
      glClear(GL_DEPTH_BUFFER_BIT);
    } else {
      const Vec3 c = lighting_.sky ? lighting_.skyHorizon : *cam.clearColor();
      glClearColor(c.x, c.y, c.z, 1.0f);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    if (pass.hidden) continue;
    const Mat4& view = pass.view;
    const Mat4& projection = pass.projection;
    const Vec3 eye = cam.node().position();

    glUseProgram(r.meshProgram);
    glUniformMatrix4fv(r.uView, 1, GL_FALSE, view.m);
    glUniformMatrix4fv(r.uProjection, 1, GL_FALSE, projection.m);
    glUniform3f(r.uLightDirection, lightDir.x, lightDir.y, lightDir.z);
    glUniform3f(r.uLightColor, lighting_.color.x, lighting_.color.y, lighting_.color.z);
    glUniform3f(r.uAmbient, lighting_.ambient.x, lighting_.ambient.y, lighting_.ambient.z);
    const Vec3 ground = lighting_.groundAmbientSet ? lighting_.groundAmbient : lighting_.ambient;
    glUniform3f(r.uGroundAmbient, ground.x, ground.y, ground.z);
    glUniform3f(r.uCameraPosition, eye.x, eye.y, eye.z);
    glUniform1f(r.uBend, pass.fogged ? lighting_.bend : 0.0f);
    glUniform3f(r.uFogColor, fogColor.x, fogColor.y, fogColor.z);
    if (pass.fogged)
      glUniform2f(r.uFogRange, lighting_.fogStart, 1.0f / (lighting_.fogEnd - lighting_.fogStart));
    else
      glUniform2f(r.uFogRange, 1e30f, 0.0f);
    glBindBuffer(GL_ARRAY_BUFFER, r.instanceVbo);
    bool blending = false;
    const bool withSky = lighting_.sky && !skyDrawn && cam.clearColor() && !cam.clearDepthOnly();
    for (size_t d = pass.firstDraw; d < pass.firstDraw + pass.drawCount; ++d) {
      const Impl::Draw& draw = r.draws[d];
      if (draw.transparent != blending) {
        if (withSky && !skyDrawn) {
          r.drawSky(lighting_, projection * view, eye, lightDir);
          skyDrawn = true;
          glUseProgram(r.meshProgram);
        }
        blending = draw.transparent;
        if (blending) {
          glEnable(GL_BLEND);
          glDepthMask(GL_FALSE);
        } else {
          glDisable(GL_BLEND);
          glDepthMask(GL_TRUE);
        }
      }
      r.drawMeshes(draw);
    }
    if (withSky && !skyDrawn) {
      r.drawSky(lighting_, projection * view, eye, lightDir);
      skyDrawn = true;
    }

    // Text of the layers this camera sees, over its meshes, blended, not writing depth.
    if (!r.labelRanges.empty()) {
      glEnable(GL_BLEND);
      glDepthMask(GL_FALSE);
      const Mat4 viewProjection = projection * view;
      GLint runFirst = 0;
      GLsizei runCount = 0;
      for (const Impl::LabelRange& range : r.labelRanges) {
        if (!cam.seesLayer(range.layer)) continue;
        if (runCount > 0 && runFirst + runCount == range.first) {
          runCount += range.count;
          continue;
        }
        r.drawText(viewProjection.m, runFirst, runCount);
        runFirst = range.first;
        runCount = range.count;
      }
      r.drawText(viewProjection.m, runFirst, runCount);
    }
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
  }

  if (screenCount > 0) {
    // Pixels from the lower left to clip space.
    Mat4 pixels;
    pixels.m[0] = 2.0f / static_cast<float>(w);
    pixels.m[5] = 2.0f / static_cast<float>(h);
    pixels.m[12] = -1.0f;
    pixels.m[13] = -1.0f;
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    r.drawText(pixels.m, screenFirst, screenCount);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
  }
  glBindVertexArray(0);
  glUseProgram(0);
  drawCalls_ = r.drawCalls;
  instancesDrawn_ = r.instancesDrawn;
}

}  // namespace engine
