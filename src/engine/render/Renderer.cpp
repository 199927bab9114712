// The GL side of drawing. Once a frame: one walk over the scene gathers meshes, labels and
// cameras, reading the nodes' kept world matrices; each camera keeps the meshes inside its view
// (and nearer than the fog's end), sorted by mesh and material into one instanced call a group,
// opaque groups front to back; closed primitives draw only their faces towards the eye, and far
// cylinders and spheres a coarse copy; a pass is skipped when a later one's opaque panel covers
// the screen. Every instance and glyph of the frame goes to the GPU in one upload each. Models
// from glTF files draw through the same instanced path, one group a primitive; skinned ones draw
// one call each with their joint matrices. Work lists keep their capacity, so a running scene
// allocates nothing here.
#include "engine/render/Renderer.h"

#include "engine/loop/Engine.h"
#include "engine/render/QuadShader.h"
#include "engine/render/ShaderProgram.h"

#include "engine/render/GlApi.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <nlohmann/json.hpp>
#include <unordered_map>
#include <vector>

#include "engine/platform/Log.h"
#include "engine/platform/WorkerLaunch.h"
#include "engine/render/Camera.h"
#include "engine/render/CullGroup.h"
#include "engine/render/GlyphAtlas.h"
#include "engine/render/MeshData.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ModelGpu.h"
#include "engine/render/ScreenTextLabel.h"
#include "engine/render/ScreenVeil.h"
#include "engine/render/ShadowCaster.h"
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
layout(location = 10) in vec4 aVertexColor;
layout(location = 11) in vec2 aUv;
uniform mat4 uView;
uniform mat4 uProjection;
uniform vec3 uLightDirection;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uGroundAmbient;
uniform vec3 uCameraPosition;
uniform float uShininess;
uniform float uBend;
uniform vec3 uEmissive;
// The untextured program's veil, folded into the colour here where it is linear (the fog's
// colour takes it too); the others take it per pixel and keep this one clear.
uniform vec4 uVertexVeil;
out vec4 vColor;
out vec2 vUv;
out float vDistance;
void main() {
  mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
  vec4 base = aColor * aVertexColor;
  vUv = aUv;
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
  vColor = vec4(base.rgb * (ambient + uLightColor * diffuse) + uLightColor * specular + uEmissive,
               base.a);
  if (uVertexVeil.a < 1.0)
    vColor.rgb = clamp(vColor.rgb, 0.0, 1.0) * uVertexVeil.a + uVertexVeil.rgb;
  vec4 eye = uView * world;
  vDistance = length(eye.xyz);
  // The far track bends down out of sight (0: flat).
  eye.y -= uBend * eye.z * eye.z;
  gl_Position = uProjection * eye;
}
)";

const char* kMeshFragment = R"(#version 330 core
in vec4 vColor;
in vec2 vUv;
in float vDistance;
uniform vec3 uFogColor;
uniform vec2 uFogRange;  // start, 1 / (end - start); a start beyond everything: no fog
uniform sampler2D uTexture;
uniform int uTextured;
uniform vec4 uVeil;  // a popup's cover (see ScreenVeil): rgb added, a kept
out vec4 fragColor;
void main() {
  float f = clamp((vDistance - uFogRange.x) * uFogRange.y, 0.0, 1.0);
  vec3 color = uTextured != 0 ? vColor.rgb * texture(uTexture, vUv).rgb : vColor.rgb;
  fragColor = vec4(clamp(mix(color, uFogColor, f), 0.0, 1.0) * uVeil.a + uVeil.rgb, vColor.a);
}
)";

// Shadows: the mesh flattened along the light onto a plane just above the road, dark, fogged
// like the rest. Drawn blended with the depth test strict and depth written, so where shadows
// overlap the second one fails the test and the road darkens once.
const char* kShadowVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 2) in vec4 aModel0;
layout(location = 3) in vec4 aModel1;
layout(location = 4) in vec4 aModel2;
layout(location = 5) in vec4 aModel3;
uniform mat4 uView;
uniform mat4 uProjection;
uniform vec3 uLightDirection;  // where light travels, y below 0
uniform float uPlane;
uniform float uBend;
out float vDistance;
void main() {
  vec4 world = mat4(aModel0, aModel1, aModel2, aModel3) * vec4(aPosition, 1.0);
  // Points under the plane cast nothing: they stay on it.
  float above = max(world.y - uPlane, 0.0);
  world.xyz += uLightDirection * (above / -uLightDirection.y);
  world.y = uPlane;
  vec4 eye = uView * world;
  vDistance = length(eye.xyz);
  eye.y -= uBend * eye.z * eye.z;
  gl_Position = uProjection * eye;
}
)";

const char* kShadowFragment = R"(#version 330 core
in float vDistance;
uniform vec3 uShadowColor;
uniform float uShadowAlpha;
uniform vec2 uFogRange;
out vec4 fragColor;
void main() {
  float f = clamp((vDistance - uFogRange.x) * uFogRange.y, 0.0, 1.0);
  fragColor = vec4(uShadowColor, uShadowAlpha * (1.0 - f));
}
)";

// The sky: a grid over the screen at the far plane, drawn after the opaque meshes so that only
// the pixels nothing covers pay for it. The smooth parts (the gradient from the horizon to the
// zenith, the sun's glow, the view's height and bearing) are worked out at the grid's corners.
// Only cells that may hold the sun's disc or the low skyline of distant blocks need work per
// pixel: the grid is drawn twice, once with the detailed pixel shader for those cells and once
// with a plain one for the rest, each draw folding the other's cells away to nothing.
constexpr int kSkyColumns = 16, kSkyRows = 12;
const char* kSkyVertex = R"(#version 330 core
uniform mat4 uInverseViewProjection;
uniform vec3 uCameraPosition;
uniform vec3 uCameraRight;    // level, for the bearing
uniform vec3 uCameraForward;  // level
uniform float uCameraBearing; // radians
uniform float uHazeLine;      // the height of view where the ground vanishes in the fog
uniform vec3 uSkyTop;
uniform vec3 uSkyHorizon;
uniform vec3 uSunColor;
uniform vec3 uSunDirection;  // towards the sun
uniform int uDetailed;       // 1: the cells with the sun or the skyline, 0: the others
uniform vec4 uVertexVeil;    // the plain draw's veil; the detailed one takes it per pixel
out vec3 vRay;
out vec3 vColor;
out float vHeight;
out float vBearing;
const int kColumns = 16;  // kSkyColumns
const int kRows = 12;     // kSkyRows
const float kSkylineTop = 0.072;  // above the haze line, as the detailed pixel shader draws it
const float kSunRadius = 0.046;   // radians, a little more than the disc's soft edge
vec2 cornerAt(int column, int row) {
  return vec2(float(column) / float(kColumns), float(row) / float(kRows)) * 2.0 - 1.0;
}
vec3 rayAt(vec2 p) {
  vec4 far = uInverseViewProjection * vec4(p, 1.0, 1.0);
  return far.xyz / far.w - uCameraPosition;
}
// Whether a pixel of the cell can show the sun's disc or the skyline. Pixels interpolate the
// height between the corners of their triangle, so it stays between the corners' least and
// greatest; their view directions lie in the cone round the cell's centre through its corners.
bool cellDetailed(int column, int row) {
  vec3 centre = normalize(rayAt(cornerAt(column, row) + vec2(1.0 / float(kColumns),
                                                              1.0 / float(kRows))));
  float low = 2.0, high = -2.0, spread = 0.0;
  for (int i = 0; i < 4; ++i) {
    vec3 d = normalize(rayAt(cornerAt(column + i % 2, row + i / 2)));
    low = min(low, d.y);
    high = max(high, d.y);
    spread = max(spread, acos(clamp(dot(d, centre), -1.0, 1.0)));
  }
  bool skyline = high - uHazeLine > 0.0 && low - uHazeLine < kSkylineTop;
  bool sun = acos(clamp(dot(centre, uSunDirection), -1.0, 1.0)) <= spread + kSunRadius;
  return skyline || sun;
}
void main() {
  // Six corners a cell, two triangles.
  int cell = gl_VertexID / 6, corner = gl_VertexID % 6;
  int column = cell % kColumns, row = cell / kColumns;
  int dx = (corner == 1 || corner == 2 || corner == 4) ? 1 : 0;
  int dy = (corner == 2 || corner == 4 || corner == 5) ? 1 : 0;
  vec2 p = cornerAt(column + dx, row + dy);
  vRay = rayAt(p);
  vec3 dir = normalize(vRay);
  vHeight = dir.y - uHazeLine;
  vBearing = atan(dot(dir, uCameraRight), dot(dir, uCameraForward)) + uCameraBearing;
  float s = max(dot(dir, uSunDirection), 0.0);
  float s8 = s * s * s * s;
  s8 *= s8;
  vColor = mix(uSkyHorizon, uSkyTop, smoothstep(0.0, 0.55, vHeight)) + uSunColor * 0.35 * s8;
  if (uVertexVeil.a < 1.0) vColor = clamp(vColor, 0.0, 1.0) * uVertexVeil.a + uVertexVeil.rgb;
  // The other draw's cells: every corner on one point outside the screen, no area.
  gl_Position = (cellDetailed(column, row) == (uDetailed != 0)) ? vec4(p, 1.0, 1.0)
                                                              : vec4(2.0, 2.0, 1.0, 1.0);
}
)";

const char* kPlainSkyFragment = R"(#version 330 core
in vec3 vColor;
out vec4 fragColor;
void main() { fragColor = vec4(vColor, 1.0); }
)";

const char* kSkyFragment = R"(#version 330 core
in vec3 vRay;
in vec3 vColor;
in float vHeight;
in float vBearing;
uniform vec3 uSkyHorizon;
uniform vec3 uSunColor;
uniform vec3 uSunDirection;
uniform vec3 uSkylineColor;
uniform vec4 uVeil;
out vec4 fragColor;
float blockHeight(float bearing, float cells, float seed) {
  float p = fract((floor(bearing * cells) + seed) * 0.1031);
  p *= p + 33.33;
  p *= p + p;
  p = fract(p);
  return 0.012 + 0.06 * p * p;
}
void main() {
  vec3 color = vColor;
  float s = dot(normalize(vRay), uSunDirection);
  color += uSunColor * smoothstep(0.9990, 0.9995, s);
  // Two rows of distant blocks of varied height, the far row paler in the haze.
  float y = vHeight;
  if (y > 0.0 && y < 0.072) {
    float far = blockHeight(vBearing, 55.0, 0.0);
    float near = 0.7 * blockHeight(vBearing, 32.0, 71.0);
    if (y < near)
      color = mix(uSkylineColor * 0.85, uSkyHorizon, 0.5 * (1.0 - y / near));
    else if (y < far)
      color = mix(uSkylineColor, uSkyHorizon, 0.35 + 0.4 * (1.0 - y / far));
  }
  fragColor = vec4(clamp(color, 0.0, 1.0) * uVeil.a + uVeil.rgb, 1.0);
}
)";

const char* kTextFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uAtlas;
uniform vec4 uVeil;
out vec4 fragColor;
void main() {
  float coverage = texture(uAtlas, vUv).r;
  if (coverage <= 0.0) discard;
  fragColor = vec4(clamp(vColor.rgb, 0.0, 1.0) * uVeil.a + uVeil.rgb, vColor.a * coverage);
}
)";

// The skinned vertex shaders: the instanced ones with the model matrix taken from the
// vertex's joints (and, for the lit one, the tint from a uniform), so that skinned and
// instanced meshes light and cast shadows alike. Empty when a source has changed shape and the
// derivation no longer applies.
class ShaderEdit {
 public:
  explicit ShaderEdit(const char* source) : s_(source) {}
  ShaderEdit& swap(const std::string& from, const std::string& to) {
    const size_t at = s_.find(from);
    if (at == std::string::npos)
      ok_ = false;
    else
      s_.replace(at, from.size(), to);
    return *this;
  }
  std::string result() const { return ok_ ? s_ : std::string(); }

 private:
  std::string s_;
  bool ok_ = true;
};

// The model matrix of a skinned vertex: its joints' matrices by their weights.
constexpr const char* kBlendedJoints =
    "(aWeights.x * uJoints[int(aJoints.x)] + aWeights.y * uJoints[int(aJoints.y)] + "
    "aWeights.z * uJoints[int(aJoints.z)] + aWeights.w * uJoints[int(aJoints.w)])";
// Its heaviest joint's matrix alone: one matrix read instead of four.
constexpr const char* kHeaviestJoint =
    "uJoints[int(aWeights.x >= max(aWeights.y, max(aWeights.z, aWeights.w)) ? aJoints.x "
    ": aWeights.y >= max(aWeights.z, aWeights.w) ? aJoints.y "
    ": aWeights.z >= aWeights.w ? aJoints.z : aJoints.w)]";

ShaderEdit skinned(const char* source, const char* model) {
  const std::string joints = std::to_string(kMaxModelJoints);
  return ShaderEdit(source)
      .swap("\n",
            "\nlayout(location = 12) in vec4 aJoints;\nlayout(location = 13) in vec4 aWeights;\n"
            "uniform mat4 uJoints[" +
                joints + "];\n")
      .swap("mat4(aModel0, aModel1, aModel2, aModel3)", model);
}

std::string skinnedVertexSource() {
  return skinned(kMeshVertex, kBlendedJoints)
      .swap("mat3(aNormal0, aNormal1, aNormal2) * aNormal", "mat3(model) * aNormal")
      .swap("\nout vec4 vColor;", "\nuniform vec4 uTint;\nout vec4 vColor;")
      .swap("aColor * aVertexColor", "uTint * aVertexColor")
      .result();
}

// A flattened shadow shows no blend at the joints, so each vertex follows only its heaviest
// joint, where the vertex work runs on one thread of a software rasteriser.
std::string skinnedShadowVertexSource() {
  return skinned(kShadowVertex, kHeaviestJoint).result();
}

// The mesh fragment shader for meshes without a texture. A software rasteriser runs both sides
// of a choice for every pixel, so the texture read is left out of the program rather than
// skipped by the uniform.
std::string plainMeshFragmentSource() {
  return ShaderEdit(kMeshFragment)
      .swap("uTextured != 0 ? vColor.rgb * texture(uTexture, vUv).rgb : vColor.rgb", "vColor.rgb")
      .swap("clamp(mix(color, uFogColor, f), 0.0, 1.0) * uVeil.a + uVeil.rgb",
            "mix(color, uFogColor, f)")
      .swap("\nuniform vec4 uVeil;  // a popup's cover (see ScreenVeil): rgb added, a kept", "")
      .result();
}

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
    GLuint alphaVbo = 0;  // per-vertex opacity (the spot), else none
    GLsizei indexCount = 0;
    Vec3 center;  // bounding sphere in node space
    float radius = 0;
    uint64_t hash = 0;
    int users = 0;  // triangle-mesh components showing it; primitives are never freed
    bool live = false;
    // Model primitives only (kept as long as the renderer):
    GLuint texture = 0;
    Vec3 emissive{};
    float baseColor[4] = {1, 1, 1, 1};
  };
  // The GPU meshes of one model: its first GpuMesh index per model mesh, primitives in order.
  struct ModelUse {
    std::shared_ptr<const ModelData> keep;
    std::vector<int> firstMesh;
    std::vector<Mat4> rest;
  };
  struct SkinItem {
    int layer;
    bool casts;  // below a shadow caster
    int mesh;
    float tint[4];
    float shininess;
    size_t firstJoint;  // into palette
    size_t jointCount;
  };
  // The scene shaders' uniforms; the instanced and the skinned program each have a set.
  struct MeshUniforms {
    GLint view = -1, projection = -1, lightDirection = -1, lightColor = -1, ambient = -1,
          groundAmbient = -1, cameraPosition = -1, shininess = -1, bend = -1, fogColor = -1,
          fogRange = -1, emissive = -1, texture = -1, textured = -1, joints = -1, tint = -1;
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
    bool casts;    // below a shadow caster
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
    bool shadow;       // the flattened copies of shadow casters
    bool culled;       // opaque closed primitives: the faces turned away are left out
    uint32_t nearest;  // quantised distance of the nearest instance
    GLint firstInstance;
    GLsizei instances;
  };
  // What a camera saw in a frame: its view's six planes (inward, normalised), its eye and how
  // far it sees. Cull groups are tested against the last frame's views.
  struct View {
    float planes[6][4];
    Vec3 eye;
    float farthest;
    bool reaches(Vec3 centre, float radius) const {
      for (const auto& pl : planes)
        if (pl[0] * centre.x + pl[1] * centre.y + pl[2] * centre.z + pl[3] < -radius) return false;
      return (centre - eye).magnitude() - radius <= farthest;
    }
  };
  struct Pass {
    const Camera* camera;
    size_t firstDraw, drawCount;
    Mat4 view, projection;
    bool fogged;
    bool hidden;  // an opaque panel of a later pass covers the whole screen
  };

  GLuint meshProgram = 0, plainMeshProgram = 0, textProgram = 0, skyProgram = 0,
         plainSkyProgram = 0, skinnedProgram = 0;
  MeshUniforms meshUniforms, plainMeshUniforms, skinnedUniforms;
  // The mesh program drawMeshes last bound; 0 when another program has been bound since.
  GLuint boundMeshProgram = 0;
  // The sky's uniforms; the detailed and the plain sky program each have a set (the plain one
  // leaves out what only the detailed pixels read).
  struct SkyUniforms {
    GLint inverseViewProjection = -1, cameraPosition = -1, top = -1, horizon = -1, sunColor = -1,
          sunDirection = -1, skylineColor = -1, hazeLine = -1, cameraRight = -1, cameraForward = -1,
          cameraBearing = -1, detailed = -1;
  };
  SkyUniforms skyUniforms, plainSkyUniforms;
  GLuint skyVao = 0;
  // The shadow shaders' uniforms; the instanced and the skinned shadow program each have a set.
  struct ShadowUniforms {
    GLint view = -1, projection = -1, light = -1, plane = -1, bend = -1, color = -1, alpha = -1,
          fogRange = -1, joints = -1;
  };
  GLuint shadowProgram = 0, skinnedShadowProgram = 0;
  // Every program that draws colour, with where its veil lives (per pixel, or per vertex for
  // the untextured meshes and the plain sky); the veil they all hold now. The shadows and the
  // clear colours take it on this side.
  struct VeiledProgram {
    GLuint program = 0;
    GLint veil = -1;
  };
  std::array<VeiledProgram, 6> veiled{};
  ScreenVeil veil;

  void findVeils() {
    auto at = [](GLuint p, const char* n) { return VeiledProgram{p, glGetUniformLocation(p, n)}; };
    veiled = {at(plainMeshProgram, "uVertexVeil"),
              at(plainSkyProgram, "uVertexVeil"),
              at(meshProgram, "uVeil"),
              at(skinnedProgram, "uVeil"),
              at(skyProgram, "uVeil"),
              at(textProgram, "uVeil")};
    // The per-vertex veil of the programs that take theirs per pixel stays clear.
    for (GLuint p : {meshProgram, skinnedProgram, skyProgram}) {
      glUseProgram(p);
      glUniform4f(glGetUniformLocation(p, "uVertexVeil"), 0, 0, 0, 1);
    }
    veil = ScreenVeil{};
    writeVeil();
  }
  void writeVeil() {
    for (const VeiledProgram& p : veiled) {
      glUseProgram(p.program);
      glUniform4f(p.veil, veil.add.x, veil.add.y, veil.add.z, veil.keep);
    }
    boundMeshProgram = 0;
  }
  // Only when it changed: a popup comes or goes, or fades.
  void setVeil(const ScreenVeil& v) {
    if (v == veil) return;
    veil = v;
    writeVeil();
  }
  ShadowUniforms shadowUniforms, skinnedShadowUniforms;
  GLint uTextViewProjection = -1, uAtlas = -1;
  GLuint instanceVbo = 0;
  size_t instanceCapacity = 0;  // bytes
  GLuint textVao = 0, textVbo = 0;
  size_t textCapacity = 0;  // bytes
  GLuint atlasTexture = 0;
  GlyphAtlas atlas;

  // 0..3: the primitives by MeshShape, 4: the spot, 5 and 6: the coarse cylinder and sphere.
  std::vector<GpuMesh> meshes;
  std::vector<int> freeMeshes;
  std::unordered_map<uint64_t, int> meshByHash;
  std::unordered_map<const MeshRenderer*, MeshUse> uses;
  std::unordered_map<const ModelData*, ModelUse> models;
  std::vector<SkinItem> skins;
  std::vector<Mat4> palette;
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
  std::vector<View> views, nextViews;
  std::vector<float> instanceData;
  std::vector<float> textData;
  std::vector<GlyphQuad> quads;

  int framebufferW = 0, framebufferH = 0;
  int drawCalls = 0, instancesDrawn = 0;
  // The smaller picture the scene draws into when it is scaled: colour and depth with stencil,
  // made again when its size changes. windowFbo is the framebuffer the window shows.
  GLuint pictureFbo = 0, pictureBuffers[2] = {0, 0};
  GLint windowFbo = 0;
  int pictureW = 0, pictureH = 0;
  bool pictureComplete = false;

  ~Impl() {
    for (GpuMesh& m : meshes) releaseGpu(m);
    if (pictureFbo) glDeleteFramebuffers(1, &pictureFbo);
    if (pictureBuffers[0]) glDeleteRenderbuffers(2, pictureBuffers);
    if (instanceVbo) glDeleteBuffers(1, &instanceVbo);
    if (textVbo) glDeleteBuffers(1, &textVbo);
    if (textVao) glDeleteVertexArrays(1, &textVao);
    if (skyVao) glDeleteVertexArrays(1, &skyVao);
    if (skyProgram) glDeleteProgram(skyProgram);
    if (plainSkyProgram) glDeleteProgram(plainSkyProgram);
    if (shadowProgram) glDeleteProgram(shadowProgram);
    if (skinnedShadowProgram) glDeleteProgram(skinnedShadowProgram);
    if (atlasTexture) glDeleteTextures(1, &atlasTexture);
    if (meshProgram) glDeleteProgram(meshProgram);
    if (plainMeshProgram) glDeleteProgram(plainMeshProgram);
    if (skinnedProgram) glDeleteProgram(skinnedProgram);
    if (textProgram) glDeleteProgram(textProgram);
  }

  static void releaseGpu(GpuMesh& m) {
    if (m.vao) glDeleteVertexArrays(1, &m.vao);
    if (m.vbo) glDeleteBuffers(1, &m.vbo);
    if (m.ibo) glDeleteBuffers(1, &m.ibo);
    if (m.alphaVbo) glDeleteBuffers(1, &m.alphaVbo);
    if (m.texture) glDeleteTextures(1, &m.texture);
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
    if (data.alphas.size() == data.vertices.size() && !data.alphas.empty()) {
      // White vertex colours carrying the opacity, read as the shaders' vertex colour.
      std::vector<float> rgba;
      rgba.reserve(data.alphas.size() * 4);
      for (float a : data.alphas) rgba.insert(rgba.end(), {1.0f, 1.0f, 1.0f, a});
      glGenBuffers(1, &m.alphaVbo);
      glBindBuffer(GL_ARRAY_BUFFER, m.alphaVbo);
      glBufferData(GL_ARRAY_BUFFER, rgba.size() * sizeof(float), rgba.data(), GL_STATIC_DRAW);
      glEnableVertexAttribArray(10);
      glVertexAttribPointer(10, 4, GL_FLOAT, GL_FALSE, 0, nullptr);
    }
    for (GLuint a = 2; a <= 9; ++a) {
      glEnableVertexAttribArray(a);
      glVertexAttribDivisor(a, 1);
    }
    glBindVertexArray(0);
    return index;
  }

  void releaseUse(int mesh) {
    if (mesh <= kCoarseSphereMesh) return;  // primitives are never freed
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

  // A model's primitives on the GPU, uploaded the first time anything shows it.
  ModelUse& modelFor(const std::shared_ptr<const ModelData>& model) {
    auto [it, fresh] = models.try_emplace(model.get());
    ModelUse& use = it->second;
    if (!fresh) return use;
    use.keep = model;
    use.rest = model->restMatrices();
    for (const ModelMesh& mesh : model->meshes) {
      use.firstMesh.push_back(static_cast<int>(meshes.size()));
      for (const ModelPrimitive& p : mesh.primitives) {
        const ModelGpuPrimitive g = uploadModelPrimitive(p, *model);
        GpuMesh m;
        m.vao = g.vao;
        m.vbo = g.vbo;
        m.ibo = g.ibo;
        m.texture = g.texture;
        m.indexCount = g.indexCount;
        m.center = g.center;
        m.radius = g.radius;
        m.live = true;
        m.users = 1;  // never released
        if (p.material >= 0 && static_cast<size_t>(p.material) < model->materials.size()) {
          const ModelMaterial& mat = model->materials[p.material];
          m.emissive = mat.emissive;
          std::copy(mat.baseColor.begin(), mat.baseColor.end(), m.baseColor);
        }
        meshes.push_back(m);
      }
    }
    return use;
  }

  // A model's primitives as mesh items (static ones) and skin items (skinned ones), placed by
  // the model's own nodes in the scene when it has them, else by its rest transforms.
  void gatherModel(const SceneNode& node, const MeshRenderer& r, const Mat4& world, float alpha,
                   bool casting) {
    const ModelData& model = *r.model.model;
    const ModelUse& use = modelFor(r.model.model);
    const std::vector<SceneNode*>& placed = r.modelNodes();
    const uint64_t shine =
        static_cast<uint64_t>(std::lround(std::clamp(r.shininess, 0.0f, 1.0f) * 255.0f));
    auto placeOf = [&](size_t n) {
      return placed.empty() || !placed[n] ? world * use.rest[n] : placed[n]->localToWorld();
    };
    for (size_t n = 0; n < model.nodes.size(); ++n) {
      const ModelNode& mn = model.nodes[n];
      if (mn.mesh < 0) continue;
      const ModelMesh& mesh = model.meshes[mn.mesh];
      for (size_t p = 0; p < mesh.primitives.size(); ++p) {
        const int gpu = use.firstMesh[mn.mesh] + static_cast<int>(p);
        const GpuMesh& g = meshes[gpu];
        if (g.indexCount == 0) continue;
        const float tint[4] = {r.color.x * g.baseColor[0], r.color.y * g.baseColor[1],
                               r.color.z * g.baseColor[2], alpha * g.baseColor[3]};
        if (mesh.primitives[p].skinned && mn.skin >= 0) {
          const ModelSkin& skin = model.skins[mn.skin];
          skins.push_back({node.layer(),
                           casting,
                           gpu,
                           {tint[0], tint[1], tint[2], tint[3]},
                           r.shininess,
                           palette.size(),
                           skin.joints.size()});
          for (size_t j = 0; j < skin.joints.size(); ++j)
            palette.push_back(placeOf(static_cast<size_t>(skin.joints[j])) * skin.inverseBind[j]);
          continue;
        }
        const Mat4 nodeWorld = placeOf(n);
        MeshItem& item = items.emplace_back();
        item.layer = node.layer();
        item.casts = casting;
        std::memcpy(item.instance, nodeWorld.m, sizeof nodeWorld.m);
        std::copy(tint, tint + 4, item.instance + 16);
        writeNormalMatrix(nodeWorld, item.instance + 20);
        item.center = nodeWorld.transformPoint(g.center);
        item.radius = g.radius * largestScale(nodeWorld);
        item.key = ((tint[3] < 1.0f ? kBlendedBit : 0) | (static_cast<uint64_t>(gpu) << 8) | shine)
                   << kDepthBits;
      }
    }
  }

  // Where a primitive shape's GPU mesh is; -1 for shapes that are not primitives (and for
  // numbers no shape has, which content may hold).
  static constexpr int kSpotMesh = 4;
  static constexpr int kCoarseCylinderMesh = 5, kCoarseSphereMesh = 6;
  // How far inside the fine outline the coarse copies' outline may lie, as a share of the
  // bounding radius (a twelve-sided circle: 1 - cos 15 degrees, rounded up).
  static constexpr float kCoarseStray = 0.035f;
  // The closed primitives: a face turned away from the eye is always behind a face towards it,
  // so such faces are left out (unless the instance is mirrored, which turns its winding).
  static bool closedPrimitive(int mesh) {
    return mesh == static_cast<int>(MeshShape::Box) ||
           mesh == static_cast<int>(MeshShape::Cylinder) ||
           mesh == static_cast<int>(MeshShape::Sphere) || mesh == kCoarseCylinderMesh ||
           mesh == kCoarseSphereMesh;
  }
  // Item and group key bits above the mesh (bits 8..39) and the shininess step (0..7).
  static constexpr uint64_t kBlendedBit = 1ull << 47, kShadowBit = 1ull << 46,
                            kMirroredBit = 1ull << 45;
  static int primitiveMesh(MeshShape shape) {
    switch (shape) {
      case MeshShape::Box:
      case MeshShape::Cylinder:
      case MeshShape::Sphere:
      case MeshShape::Plane:
        return static_cast<int>(shape);
      case MeshShape::Spot:
        return kSpotMesh;
      case MeshShape::Triangles:
      case MeshShape::Model:
        break;
    }
    return -1;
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

  void gather(const SceneNode& node, uint64_t parentStamp, uint64_t generation, bool casting) {
    if (!node.activeSelf()) return;
    uint64_t stamp = 0;
    const Mat4& world = node.localToWorldBelow(parentStamp, stamp);
    // A caster anywhere on the node counts for all its meshes, whatever the components' order.
    for (const auto& c : node.components())
      casting = casting || (c->enabled() && &c->type() == &ShadowCaster::staticType());
    for (const auto& c : node.components()) {
      if (!c->enabled()) continue;
      const ComponentType* type = &c->type();
      if (type == &CullGroup::staticType()) {
        const auto& g = static_cast<const CullGroup&>(*c);
        if (g.radius > 0 && !views.empty()) {
          const Vec3 centre = world.transformPoint(g.center);
          const float radius = g.radius * largestScale(world);
          bool seen = false;
          for (const View& v : views) seen = seen || v.reaches(centre, radius);
          if (!seen) return;
        }
      } else if (type == &MeshRenderer::staticType()) {
        const auto& r = static_cast<const MeshRenderer&>(*c);
        if (!r.visible) continue;
        if (r.shape == MeshShape::Model) {
          if (r.model.model && r.alpha > 0.0f)
            gatherModel(node, r, world, std::clamp(r.alpha, 0.0f, 1.0f), casting);
          continue;
        }
        const int mesh =
            r.shape == MeshShape::Triangles ? meshFor(r, generation) : primitiveMesh(r.shape);
        if (mesh < 0 || meshes[mesh].indexCount == 0) continue;
        const float alpha = std::clamp(r.alpha, 0.0f, 1.0f);
        if (alpha <= 0.0f) continue;
        MeshItem& item = items.emplace_back();
        item.layer = node.layer();
        item.casts = casting;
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
        // The spot fades at its rim, so it is always blended.
        const bool blended = alpha < 1.0f || mesh == kSpotMesh;
        const bool mirrored = determinant3(world) < 0.0f;
        item.key = ((blended ? kBlendedBit : 0) | (mirrored ? kMirroredBit : 0) |
                    (static_cast<uint64_t>(mesh) << 8) | shine)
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
    for (size_t i = 0; i < node.childCount(); ++i)
      gather(*node.childAt(i), stamp, generation, casting);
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

  static float determinant3(const Mat4& w) {
    const Vec3 c0{w.m[0], w.m[1], w.m[2]}, c1{w.m[4], w.m[5], w.m[6]}, c2{w.m[8], w.m[9], w.m[10]};
    return Vec3::dot(c0, Vec3::cross(c1, c2));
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
  // coarseFrom: the distance from the eye, in bounding radii, from which round primitives draw
  // their coarse copies.
  void buildDraws(const Camera& cam, const Mat4& viewProjection, Vec3 eye, float farthest,
                  bool shadows, float coarseFrom) {
    order.clear();
    View& view = nextViews.emplace_back();
    view.eye = eye;
    view.farthest = farthest;
    auto& planes = view.planes;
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
      if (!view.reaches(it.center, it.radius)) continue;
      const bool transparent = ((it.key >> kDepthBits) & kBlendedBit) != 0;
      // A box's bounding sphere says little of how near a long, flat or tall one comes, and
      // boxes are most of the street: they are ordered by their own nearest point.
      const bool box =
          ((it.key >> (8 + kDepthBits)) & 0xFFFFFFFFull) == static_cast<uint64_t>(MeshShape::Box);
      const float near = box && !transparent
                             ? boxDistance(it.instance, eye)
                             : std::max((it.center - eye).magnitude() - it.radius, 0.0f);
      const uint64_t depth = transparent ? 0 : static_cast<uint64_t>(near * depthScale);
      uint64_t key = it.key;
      if (near >= coarseFrom * it.radius) key = coarseKey(key);
      order.push_back({key | depth, i});
      // A caster's shadow: a group of its own per mesh, between the opaque and blended ones.
      if (shadows && it.casts && !transparent)
        order.push_back({(kShadowBit | (key >> kDepthBits & 0xFFFFFFFF00ull)) << kDepthBits, i});
    }
    std::sort(order.begin(), order.end());
    const size_t first = draws.size();
    size_t i = 0;
    while (i < order.size()) {
      const uint64_t group = order[i].key >> kDepthBits;
      Draw d;
      d.mesh = static_cast<int>((group >> 8) & 0xFFFFFFFFull);
      d.shininess = static_cast<float>(group & 0xFF) / 255.0f;
      d.transparent = (group & kBlendedBit) != 0;
      d.shadow = (group & kShadowBit) != 0;
      d.culled =
          !d.transparent && !d.shadow && (group & kMirroredBit) == 0 && closedPrimitive(d.mesh);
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
                                  [](const Draw& d) { return d.transparent || d.shadow; });
    std::sort(draws.begin() + static_cast<std::ptrdiff_t>(first), opaqueEnd,
              [](const Draw& a, const Draw& b) {
                return a.nearest != b.nearest ? a.nearest < b.nearest : a.mesh < b.mesh;
              });
  }

  // The states a frame starts from: depth tested and written, nothing blended, culled or
  // stencilled.
  static void setFrameStates() {
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_CULL_FACE);
    glCullFace(GL_BACK);  // where faces are culled, those turned away from the eye
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_STENCIL_TEST);
  }

  // How far the eye is from the nearest point of the unit box the column-major matrix `m`
  // places (0 inside it); a box flattened to nothing, which has no inverse, by its centre.
  static float boxDistance(const float* m, Vec3 eye) {
    const Vec3 c0{m[0], m[1], m[2]}, c1{m[4], m[5], m[6]}, c2{m[8], m[9], m[10]},
        t{m[12], m[13], m[14]};
    const Vec3 n0 = Vec3::cross(c1, c2), n1 = Vec3::cross(c2, c0), n2 = Vec3::cross(c0, c1);
    const float det = Vec3::dot(c0, n0);
    const Vec3 d = eye - t;
    // The eye in the box's own space: the rows of the inverse are the cofactors over det.
    Vec3 local{0, 0, 0};
    if (std::abs(det) > 1e-12f)
      local = Vec3{Vec3::dot(n0, d), Vec3::dot(n1, d), Vec3::dot(n2, d)} / det;
    local = {std::clamp(local.x, -0.5f, 0.5f), std::clamp(local.y, -0.5f, 0.5f),
             std::clamp(local.z, -0.5f, 0.5f)};
    return (t + c0 * local.x + c1 * local.y + c2 * local.z - eye).magnitude();
  }

  // An item key with the fine cylinder or sphere swapped for its coarse copy.
  static uint64_t coarseKey(uint64_t key) {
    const uint64_t meshMask = 0xFFFFFFFFull << (8 + kDepthBits);
    const int mesh = static_cast<int>((key & meshMask) >> (8 + kDepthBits));
    const int coarse = mesh == static_cast<int>(MeshShape::Cylinder) ? kCoarseCylinderMesh
                       : mesh == static_cast<int>(MeshShape::Sphere) ? kCoarseSphereMesh
                                                                     : mesh;
    return (key & ~meshMask) | (static_cast<uint64_t>(coarse) << (8 + kDepthBits));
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
    if (!draw.shadow) {
      const bool textured = mesh.texture != 0;
      const GLuint program = textured ? meshProgram : plainMeshProgram;
      if (program != boundMeshProgram) {
        glUseProgram(program);
        boundMeshProgram = program;
      }
      const MeshUniforms& u = textured ? meshUniforms : plainMeshUniforms;
      glUniform1f(u.shininess, draw.shininess);
      useMaterial(u, mesh);
    }
    glDrawElementsInstanced(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_INT, nullptr,
                            draw.instances);
    ++drawCalls;
    instancesDrawn += draw.instances;
  }

  // Per-draw material: glow and texture of model primitives (none for the primitives).
  static void useMaterial(const MeshUniforms& u, const GpuMesh& mesh) {
    glUniform3f(u.emissive, mesh.emissive.x, mesh.emissive.y, mesh.emissive.z);
    glUniform1i(u.textured, mesh.texture ? 1 : 0);
    if (mesh.texture) {
      glActiveTexture(GL_TEXTURE1);
      glBindTexture(GL_TEXTURE_2D, mesh.texture);
      glActiveTexture(GL_TEXTURE0);
    }
  }

  // The skinned models a camera sees: one call each, joint matrices in the uniform array. The
  // scene uniforms are set as for the instanced program.
  template <class UseProgram>
  void drawSkins(const Camera& cam, UseProgram&& use) {
    bool inUse = false;
    for (const SkinItem& skin : skins) {
      if (!cam.seesLayer(skin.layer)) continue;
      if (!inUse) {
        use(skinnedProgram, skinnedUniforms);
        // Skinned figures are closed: the faces turned away from the eye are never seen, and
        // leaving them out halves the triangles set up.
        glEnable(GL_CULL_FACE);
        inUse = true;
      }
      const GpuMesh& mesh = meshes[skin.mesh];
      useMaterial(skinnedUniforms, mesh);
      glUniform1f(skinnedUniforms.shininess, skin.shininess);
      glUniform4f(skinnedUniforms.tint, skin.tint[0], skin.tint[1], skin.tint[2], skin.tint[3]);
      glUniformMatrix4fv(skinnedUniforms.joints, static_cast<GLsizei>(skin.jointCount), GL_FALSE,
                         palette[skin.firstJoint].m);
      glBindVertexArray(mesh.vao);
      glDrawElements(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_INT, nullptr);
      ++drawCalls;
      ++instancesDrawn;
    }
    if (inUse) glDisable(GL_CULL_FACE);
  }

  void useShadowProgram(GLuint program, const ShadowUniforms& u, const Lighting& l,
                        const Mat4& view, const Mat4& projection, Vec3 lightDir, bool fogged) {
    glUseProgram(program);
    glUniformMatrix4fv(u.view, 1, GL_FALSE, view.m);
    glUniformMatrix4fv(u.projection, 1, GL_FALSE, projection.m);
    // A light nearly level would throw shadows to the horizon; keep it at least this steep.
    Vec3 d = lightDir;
    d.y = std::min(d.y, -0.3f);
    d = d.normalized();
    glUniform3f(u.light, d.x, d.y, d.z);
    glUniform1f(u.plane, l.shadowHeight);
    glUniform1f(u.bend, fogged ? l.bend : 0.0f);
    const Vec3 color = veil.apply(l.shadowColor);
    glUniform3f(u.color, color.x, color.y, color.z);
    glUniform1f(u.alpha, std::clamp(l.shadowAlpha, 0.0f, 1.0f));
    if (fogged)
      glUniform2f(u.fogRange, l.fogStart, 1.0f / (l.fogEnd - l.fogStart));
    else
      glUniform2f(u.fogRange, 1e30f, 0.0f);
  }

  // The flattened copies of the skinned casters a camera sees, one call each; true when any
  // was drawn (the skinned shadow program is then in use).
  bool drawSkinShadows(const Camera& cam, const Lighting& l, const Mat4& view,
                       const Mat4& projection, Vec3 lightDir, bool fogged) {
    bool inUse = false;
    for (const SkinItem& skin : skins) {
      if (!skin.casts || skin.tint[3] < 1.0f || !cam.seesLayer(skin.layer)) continue;
      if (!inUse) {
        useShadowProgram(skinnedShadowProgram, skinnedShadowUniforms, l, view, projection, lightDir,
                         fogged);
        inUse = true;
      }
      const GpuMesh& mesh = meshes[skin.mesh];
      glUniformMatrix4fv(skinnedShadowUniforms.joints, static_cast<GLsizei>(skin.jointCount),
                         GL_FALSE, palette[skin.firstJoint].m);
      glBindVertexArray(mesh.vao);
      glDrawElements(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_INT, nullptr);
      ++drawCalls;
    }
    return inUse;
  }

  void drawSky(const Lighting& l, const Mat4& viewProjection, Vec3 eye, Vec3 cameraForward,
               Vec3 lightDir) {
    const Mat4 inverse = viewProjection.inverse();
    const Vec3 sun = l.sunDirection.sqrMagnitude() > 0 ? l.sunDirection.normalized() : -lightDir;
    // Ground at height 0 meets the fog's end this far below the eye's level (as a sine).
    const float height = std::max(eye.y, 0.0f), reach = std::max(l.fogEnd, 1.0f);
    const float hazeLine = -height / std::sqrt(height * height + reach * reach);
    // The skyline's bearing turns with the camera, measured from its level forward.
    Vec3 forward = cameraForward;
    forward.y = 0;
    forward = forward.sqrMagnitude() > 1e-8f ? forward.normalized() : Vec3{0, 0, 1};
    const Vec3 right = Vec3::cross(Vec3::up(), forward);
    glDepthMask(GL_FALSE);
    glBindVertexArray(skyVao);
    for (int detailed = 1; detailed >= 0; --detailed) {
      const SkyUniforms& u = detailed ? skyUniforms : plainSkyUniforms;
      glUseProgram(detailed ? skyProgram : plainSkyProgram);
      glUniformMatrix4fv(u.inverseViewProjection, 1, GL_FALSE, inverse.m);
      glUniform3f(u.cameraPosition, eye.x, eye.y, eye.z);
      glUniform3f(u.top, l.skyTop.x, l.skyTop.y, l.skyTop.z);
      glUniform3f(u.horizon, l.skyHorizon.x, l.skyHorizon.y, l.skyHorizon.z);
      glUniform3f(u.sunColor, l.sunColor.x, l.sunColor.y, l.sunColor.z);
      glUniform3f(u.sunDirection, sun.x, sun.y, sun.z);
      glUniform3f(u.skylineColor, l.skylineColor.x, l.skylineColor.y, l.skylineColor.z);
      glUniform1f(u.hazeLine, hazeLine);
      glUniform3f(u.cameraRight, right.x, right.y, right.z);
      glUniform3f(u.cameraForward, forward.x, forward.y, forward.z);
      glUniform1f(u.cameraBearing, std::atan2(forward.x, forward.z));
      glUniform1i(u.detailed, detailed);
      glDrawArrays(GL_TRIANGLES, 0, kSkyColumns * kSkyRows * 6);
      ++drawCalls;
    }
    glDepthMask(GL_TRUE);
  }

  // Whether an opaque box or plane of the pass covers all four corners of the screen.
  bool passCoversScreen(const Pass& pass) const {
    const Mat4 vp = pass.projection * pass.view;
    for (size_t d = pass.firstDraw; d < pass.firstDraw + pass.drawCount; ++d) {
      const Draw& draw = draws[d];
      if (draw.transparent || draw.shadow ||
          (draw.mesh != static_cast<int>(MeshShape::Box) &&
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

  // Binds the scene picture of `pw` × `ph` pixels, made (again) when its size changed; false,
  // with the window's framebuffer left bound, when the driver cannot make one.
  bool bindScenePicture(int pw, int ph) {
    if (pw != pictureW || ph != pictureH) {
      if (!pictureFbo) {
        // Once: the framebuffer bound while nothing else is, which the window shows.
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &windowFbo);
        glGenFramebuffers(1, &pictureFbo);
        glGenRenderbuffers(2, pictureBuffers);
      }
      glBindRenderbuffer(GL_RENDERBUFFER, pictureBuffers[0]);
      glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, pw, ph);
      glBindRenderbuffer(GL_RENDERBUFFER, pictureBuffers[1]);
      glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, pw, ph);
      glBindRenderbuffer(GL_RENDERBUFFER, 0);
      glBindFramebuffer(GL_FRAMEBUFFER, pictureFbo);
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                pictureBuffers[0]);
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                pictureBuffers[1]);
      const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
      if (!complete)
        Log::print("Renderer: the GL driver cannot draw the scene into a ", pw, "x", ph,
                   " picture; the scene is drawn at the window's size");
      pictureComplete = complete;
      pictureW = pw;
      pictureH = ph;
      if (!complete) glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(windowFbo));
      return complete;
    }
    if (!pictureComplete) return false;
    glBindFramebuffer(GL_FRAMEBUFFER, pictureFbo);
    return true;
  }

  // The scene picture stretched over the window's framebuffer, which stays bound.
  void showScenePicture(int w, int h) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, pictureFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(windowFbo));
    glBlitFramebuffer(0, 0, pictureW, pictureH, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(windowFbo));
    glViewport(0, 0, w, h);
    ++drawCalls;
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

void Renderer::prepareShaders() {
  Impl& r = *impl_;
  // One instance of zeros: every vertex lands on the origin with w = 0, so no triangle covers
  // a pixel, and the one-pixel viewport bounds what the sky and the text could cover.
  const std::vector<float> instance(kInstanceFloats, 0.0f);
  const std::vector<float> glyphs(3 * kTextFloats, 0.0f);
  Impl::uploadStream(r.instanceVbo, r.instanceCapacity, instance);
  Impl::uploadStream(r.textVbo, r.textCapacity, glyphs);
  const Impl::GpuMesh& box = r.meshes[static_cast<int>(MeshShape::Box)];
  Impl::Draw mesh{};
  mesh.mesh = static_cast<int>(MeshShape::Box);
  mesh.instances = 1;
  Impl::Draw shadow = mesh;
  shadow.shadow = true;
  // The box's instance attributes point into the instance buffer once drawMeshes() has drawn
  // it, so a skinned program drawing the box after that reads nothing undefined.
  auto drawSkinned = [&](GLuint program) {
    glUseProgram(program);
    glBindVertexArray(box.vao);
    glDrawElements(GL_TRIANGLES, 3, GL_UNSIGNED_INT, nullptr);
  };

  // The frame's states in render()'s order: opaque, sky, shadows, blended, then the text.
  glViewport(0, 0, 1, 1);
  Impl::setFrameStates();
  glVertexAttrib4f(10, 1.0f, 1.0f, 1.0f, 1.0f);
  glVertexAttrib2f(11, 0.0f, 0.0f);
  r.boundMeshProgram = 0;
  glBindBuffer(GL_ARRAY_BUFFER, r.instanceVbo);
  r.drawMeshes(mesh);
  drawSkinned(r.skinnedProgram);

  glDepthMask(GL_FALSE);
  glBindVertexArray(r.skyVao);
  for (GLuint program : {r.skyProgram, r.plainSkyProgram}) {
    glUseProgram(program);
    glDrawArrays(GL_TRIANGLES, 0, 3);
  }
  glDepthMask(GL_TRUE);

  glEnable(GL_BLEND);
  glEnable(GL_STENCIL_TEST);
  glStencilFunc(GL_EQUAL, 0, 0xFF);
  glStencilOp(GL_KEEP, GL_KEEP, GL_INCR);
  glEnable(GL_CULL_FACE);
  glDepthFunc(GL_LESS);
  glUseProgram(r.shadowProgram);
  glBindBuffer(GL_ARRAY_BUFFER, r.instanceVbo);
  r.drawMeshes(shadow);
  drawSkinned(r.skinnedShadowProgram);

  glDisable(GL_STENCIL_TEST);
  glDisable(GL_CULL_FACE);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_FALSE);
  r.boundMeshProgram = 0;
  r.drawMeshes(mesh);
  if (r.atlasTexture) {
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, r.atlasTexture);
    glUseProgram(r.textProgram);
    glUniform1i(r.uAtlas, 0);
    const float none[16] = {};
    r.drawText(none, 0, 3);
    glDisable(GL_DEPTH_TEST);
    r.drawText(none, 0, 3);
    glEnable(GL_DEPTH_TEST);
  }
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  glBindVertexArray(0);
  glUseProgram(0);
  r.boundMeshProgram = 0;
  r.drawCalls = 0;
  r.instancesDrawn = 0;
}

std::unique_ptr<Renderer> Renderer::create(std::string& error,
                                           const std::filesystem::path& fontFile) {
  if (!glContextSufficient()) {
    error = "the renderer needs OpenGL 3.3";
    return nullptr;
  }
  auto impl = std::make_unique<Impl>();
  Impl& r = *impl;
  // The glyph atlas needs no GL: it is baked on a worker while the shaders compile.
  const std::filesystem::path font = fontFile.empty() ? defaultFontFile() : fontFile;
  std::string fontError;
  std::future<bool> atlasBaked = std::async(kWorkerLaunch, [&r, &font, &fontError] {
    return r.atlas.load(font, kAtlasPixelHeight, fontError);
  });
  r.meshProgram = buildShaderProgram(kMeshVertex, kMeshFragment, error);
  if (!r.meshProgram) return nullptr;
  const std::string plainFragment = plainMeshFragmentSource();
  if (plainFragment.empty()) {
    error = "the untextured mesh shader could not be derived from the mesh shader";
    return nullptr;
  }
  r.plainMeshProgram = buildShaderProgram(kMeshVertex, plainFragment.c_str(), error);
  if (!r.plainMeshProgram) return nullptr;
  r.textProgram = buildShaderProgram(kQuadVertexShader, kTextFragment, error);
  if (!r.textProgram) return nullptr;
  const std::string skinned = skinnedVertexSource();
  if (skinned.empty()) {
    error = "the skinned vertex shader could not be derived from the mesh shader";
    return nullptr;
  }
  r.skinnedProgram = buildShaderProgram(skinned.c_str(), kMeshFragment, error);
  if (!r.skinnedProgram) return nullptr;
  auto loc = [](GLuint p, const char* n) { return glGetUniformLocation(p, n); };
  for (auto [program, u] : {std::pair{r.meshProgram, &r.meshUniforms},
                            std::pair{r.plainMeshProgram, &r.plainMeshUniforms},
                            std::pair{r.skinnedProgram, &r.skinnedUniforms}}) {
    u->view = loc(program, "uView");
    u->projection = loc(program, "uProjection");
    u->lightDirection = loc(program, "uLightDirection");
    u->lightColor = loc(program, "uLightColor");
    u->ambient = loc(program, "uAmbient");
    u->cameraPosition = loc(program, "uCameraPosition");
    u->shininess = loc(program, "uShininess");
    u->groundAmbient = loc(program, "uGroundAmbient");
    u->bend = loc(program, "uBend");
    u->fogColor = loc(program, "uFogColor");
    u->fogRange = loc(program, "uFogRange");
    u->emissive = loc(program, "uEmissive");
    u->texture = loc(program, "uTexture");
    u->textured = loc(program, "uTextured");
    u->joints = loc(program, "uJoints");
    u->tint = loc(program, "uTint");
  }
  r.shadowProgram = buildShaderProgram(kShadowVertex, kShadowFragment, error);
  if (!r.shadowProgram) return nullptr;
  const std::string skinnedShadow = skinnedShadowVertexSource();
  if (skinnedShadow.empty()) {
    error = "the skinned shadow shader could not be derived from the shadow shader";
    return nullptr;
  }
  r.skinnedShadowProgram = buildShaderProgram(skinnedShadow.c_str(), kShadowFragment, error);
  if (!r.skinnedShadowProgram) return nullptr;
  for (auto [program, u] : {std::pair{r.shadowProgram, &r.shadowUniforms},
                            std::pair{r.skinnedShadowProgram, &r.skinnedShadowUniforms}}) {
    u->view = loc(program, "uView");
    u->projection = loc(program, "uProjection");
    u->light = loc(program, "uLightDirection");
    u->plane = loc(program, "uPlane");
    u->bend = loc(program, "uBend");
    u->color = loc(program, "uShadowColor");
    u->alpha = loc(program, "uShadowAlpha");
    u->fogRange = loc(program, "uFogRange");
    u->joints = loc(program, "uJoints");
  }
  r.skyProgram = buildShaderProgram(kSkyVertex, kSkyFragment, error);
  if (!r.skyProgram) return nullptr;
  r.plainSkyProgram = buildShaderProgram(kSkyVertex, kPlainSkyFragment, error);
  if (!r.plainSkyProgram) return nullptr;
  for (auto [program, u] : {std::pair{r.skyProgram, &r.skyUniforms},
                            std::pair{r.plainSkyProgram, &r.plainSkyUniforms}}) {
    u->inverseViewProjection = loc(program, "uInverseViewProjection");
    u->cameraPosition = loc(program, "uCameraPosition");
    u->top = loc(program, "uSkyTop");
    u->horizon = loc(program, "uSkyHorizon");
    u->sunColor = loc(program, "uSunColor");
    u->sunDirection = loc(program, "uSunDirection");
    u->skylineColor = loc(program, "uSkylineColor");
    u->hazeLine = loc(program, "uHazeLine");
    u->cameraRight = loc(program, "uCameraRight");
    u->cameraForward = loc(program, "uCameraForward");
    u->cameraBearing = loc(program, "uCameraBearing");
    u->detailed = loc(program, "uDetailed");
  }
  glGenVertexArrays(1, &r.skyVao);
  r.uTextViewProjection = loc(r.textProgram, "uViewProjection");
  r.uAtlas = loc(r.textProgram, "uAtlas");

  r.meshes.reserve(64);
  for (MeshShape s :
       {MeshShape::Box, MeshShape::Cylinder, MeshShape::Sphere, MeshShape::Plane, MeshShape::Spot})
    r.upload(buildPrimitive(s), 0);
  for (MeshShape s : {MeshShape::Cylinder, MeshShape::Sphere}) r.upload(buildCoarsePrimitive(s), 0);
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

  if (atlasBaked.get()) {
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

  r.findVeils();
  glUseProgram(0);
  r.items.reserve(1024);
  r.order.reserve(1024);
  r.labels.reserve(64);
  r.labelRanges.reserve(64);
  r.screenLabels.reserve(16);
  r.cameras.reserve(8);
  r.draws.reserve(256);
  r.passes.reserve(8);
  r.views.reserve(8);
  r.nextViews.reserve(8);
  r.instanceData.reserve(1024 * kInstanceFloats);
  r.textData.reserve(4096 * kTextFloats);
  r.quads.reserve(256);
  r.uses.reserve(256);
  r.meshByHash.reserve(256);
  r.models.reserve(32);
  r.skins.reserve(16);
  r.palette.reserve(16 * kMaxModelJoints);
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

void Renderer::setSceneScale(float scale) {
  sceneScale_ = std::isfinite(scale) ? std::clamp(scale, kSceneScaleMin, 1.0f) : 1.0f;
}

void Renderer::setFramebufferSize(int width, int height) {
  impl_->framebufferW = width;
  impl_->framebufferH = height;
}

void Renderer::onSceneLoaded(Engine& engine, const nlohmann::json& settings) {
  lighting_ = Lighting{};
  impl_->views.clear();  // the cameras of the last scene saw nothing of this one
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
  readVec3(*it, "sunDirection", lighting_.sunDirection, where);
  readNumber(*it, "horizonBend", lighting_.bend, where);
  if (auto shadows = it->find("shadows"); shadows != it->end()) {
    if (shadows->is_boolean())
      lighting_.shadows = shadows->get<bool>();
    else
      Log::print(where, ": settings.render.shadows must be true or false; kept the default");
  }
  readNumber(*it, "shadowHeight", lighting_.shadowHeight, where);
  readVec3(*it, "shadowColor", lighting_.shadowColor, where);
  readNumber(*it, "shadowAlpha", lighting_.shadowAlpha, where);
}

void Renderer::render(Engine& engine) {
  Impl& r = *impl_;
  ++r.frame;
  r.drawCalls = 0;
  r.instancesDrawn = 0;
  const int w = r.framebufferW > 0 ? r.framebufferW : engine.input().screenWidth();
  const int h = r.framebufferH > 0 ? r.framebufferH : engine.input().screenHeight();
  if (w <= 0 || h <= 0) return;
  const ScreenVeil veil = screenCover_ ? screenCover_(engine, w, h) : ScreenVeil{};
  if (veil.hidesAll()) {
    glViewport(0, 0, w, h);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    drawCalls_ = 0;
    instancesDrawn_ = 0;
    return;
  }

  r.items.clear();
  r.labels.clear();
  r.labelRanges.clear();
  r.screenLabels.clear();
  r.cameras.clear();
  r.skins.clear();
  r.palette.clear();
  r.draws.clear();
  r.passes.clear();
  r.nextViews.clear();
  r.instanceData.clear();
  r.textData.clear();

  Scene& scene = engine.scene();
  const uint64_t generation = scene.destroyGeneration();
  for (size_t i = 0; i < scene.rootCount(); ++i) r.gather(*scene.rootAt(i), 0, generation, false);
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
    // A perspective camera's pixel spans 2 tan(fov / 2) / h of the distance; the coarse copies
    // draw where their outline strays by less than half a pixel, far enough that the light
    // worked out at their fewer corners shows no facets either. Orthographic cameras keep the
    // fine shapes.
    const float pixelPerDistance =
        2.0f * std::tan(cam.fieldOfView() * 0.5f * 3.14159265f / 180.0f) / static_cast<float>(h);
    const float coarseFrom = cam.orthographic() || !(pixelPerDistance > 0.0f)
                                 ? std::numeric_limits<float>::infinity()
                                 : Impl::kCoarseStray / (0.5f * pixelPerDistance);
    r.buildDraws(cam, pass.projection * pass.view, cam.node().position(), farthest,
                 lighting_.shadows && pass.fogged, coarseFrom);
    pass.drawCount = r.draws.size() - pass.firstDraw;
    r.passes.push_back(pass);
  }
  std::swap(r.views, r.nextViews);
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

  // The scene's passes are those up to the last camera that is not an overlay; scaled, they draw
  // into the smaller picture, which is stretched over the window before the overlays draw.
  size_t scenePasses = 0;
  bool sceneShown = false;
  for (size_t p = 0; p < r.passes.size(); ++p)
    if (!r.passes[p].camera->clearDepthOnly()) scenePasses = p + 1;
  for (size_t p = 0; p < scenePasses; ++p) sceneShown = sceneShown || !r.passes[p].hidden;
  bool scaled = false;
  if (sceneScale_ < 1.0f && sceneShown) {
    const int pw = std::max(1, static_cast<int>(std::lround(static_cast<float>(w) * sceneScale_)));
    const int ph = std::max(1, static_cast<int>(std::lround(static_cast<float>(h) * sceneScale_)));
    scaled = r.bindScenePicture(pw, ph);
  }
  if (scaled)
    glViewport(0, 0, r.pictureW, r.pictureH);
  else
    glViewport(0, 0, w, h);
  Impl::setFrameStates();
  r.setVeil(veil);
  const Vec3 black = veil.apply({0, 0, 0});
  glClearColor(black.x, black.y, black.z, 1);
  glClearStencil(0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);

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

  for (size_t p = 0; p < r.passes.size(); ++p) {
    if (scaled && p == scenePasses) r.showScenePicture(w, h);
    const Impl::Pass& pass = r.passes[p];
    const Camera& cam = *pass.camera;
    if (cam.clearDepthOnly() || !cam.clearColor()) {
      glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    } else {
      const Vec3 c = veil.apply(lighting_.sky ? lighting_.skyHorizon : *cam.clearColor());
      glClearColor(c.x, c.y, c.z, 1.0f);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    }
    if (pass.hidden) continue;
    const Mat4& view = pass.view;
    const Mat4& projection = pass.projection;
    const Vec3 eye = cam.node().position();

    auto useProgram = [&](GLuint program, const Impl::MeshUniforms& u) {
      glUseProgram(program);
      glUniformMatrix4fv(u.view, 1, GL_FALSE, view.m);
      glUniformMatrix4fv(u.projection, 1, GL_FALSE, projection.m);
      glUniform3f(u.lightDirection, lightDir.x, lightDir.y, lightDir.z);
      glUniform3f(u.lightColor, lighting_.color.x, lighting_.color.y, lighting_.color.z);
      glUniform3f(u.ambient, lighting_.ambient.x, lighting_.ambient.y, lighting_.ambient.z);
      const Vec3 ground = lighting_.groundAmbientSet ? lighting_.groundAmbient : lighting_.ambient;
      glUniform3f(u.groundAmbient, ground.x, ground.y, ground.z);
      glUniform3f(u.cameraPosition, eye.x, eye.y, eye.z);
      glUniform1f(u.bend, pass.fogged ? lighting_.bend : 0.0f);
      // The untextured program veils its colours per vertex: its fog takes the veil here.
      const Vec3 fog = program == r.plainMeshProgram ? veil.apply(fogColor) : fogColor;
      glUniform3f(u.fogColor, fog.x, fog.y, fog.z);
      if (pass.fogged)
        glUniform2f(u.fogRange, lighting_.fogStart, 1.0f / (lighting_.fogEnd - lighting_.fogStart));
      else
        glUniform2f(u.fogRange, 1e30f, 0.0f);
      glUniform1i(u.texture, 1);
    };
    // Meshes without vertex colours or texture coordinates read these.
    glVertexAttrib4f(10, 1.0f, 1.0f, 1.0f, 1.0f);
    glVertexAttrib2f(11, 0.0f, 0.0f);
    r.drawSkins(cam, useProgram);
    // Both instanced programs get the pass's uniforms; each draw binds the one it needs.
    useProgram(r.plainMeshProgram, r.plainMeshUniforms);
    useProgram(r.meshProgram, r.meshUniforms);
    r.boundMeshProgram = r.meshProgram;
    glBindBuffer(GL_ARRAY_BUFFER, r.instanceVbo);
    // Opaque draws, the sky, the shadows (the skinned casters' first), then the blended draws.
    const bool withSky = lighting_.sky && !skyDrawn && cam.clearColor() && !cam.clearDepthOnly();
    const bool shadowed = lighting_.shadows && pass.fogged;
    int phase = 0;
    auto enterPhase = [&](int next) {
      if (phase == 0) {
        if (withSky) {
          r.drawSky(lighting_, projection * view, eye, cam.node().forward(), lightDir);
          skyDrawn = true;
        }
        glEnable(GL_BLEND);
        if (shadowed) {
          // Where shadows overlap (and where one mesh's triangles fold over each other once
          // flattened) the road darkens once: the first shadow fragment of a pixel marks the
          // stencil and the rest are turned away. Without a stencil buffer the strict depth
          // test, depth written, does most of that.
          glEnable(GL_STENCIL_TEST);
          glStencilFunc(GL_EQUAL, 0, 0xFF);
          glStencilOp(GL_KEEP, GL_KEEP, GL_INCR);
          // A closed mesh flattened covers its shadow twice, once with the faces towards the
          // light and once with those away from it, wound the other way: one half is enough.
          glEnable(GL_CULL_FACE);
          glDepthFunc(GL_LESS);
          glDepthMask(GL_TRUE);
          r.drawSkinShadows(cam, lighting_, view, projection, lightDir, pass.fogged);
        }
        if (next == 1)
          r.useShadowProgram(r.shadowProgram, r.shadowUniforms, lighting_, view, projection,
                             lightDir, pass.fogged);
      }
      if (phase < 2 && next >= 2) {
        glDisable(GL_STENCIL_TEST);
        glDisable(GL_CULL_FACE);
        glUseProgram(r.meshProgram);
        r.boundMeshProgram = r.meshProgram;
        glDepthFunc(GL_LEQUAL);
        glDepthMask(GL_FALSE);
      }
      phase = next;
    };
    bool culling = false;  // of the opaque draws; the later phases set their own
    for (size_t d = pass.firstDraw; d < pass.firstDraw + pass.drawCount; ++d) {
      const Impl::Draw& draw = r.draws[d];
      const int drawPhase = draw.transparent ? 2 : draw.shadow ? 1 : 0;
      if (drawPhase != phase) {
        if (culling) glDisable(GL_CULL_FACE);  // the sky's grid and the phase's own state
        culling = false;
        enterPhase(drawPhase);
      }
      if (phase == 0 && draw.culled != culling) {
        culling = draw.culled;
        if (culling)
          glEnable(GL_CULL_FACE);
        else
          glDisable(GL_CULL_FACE);
      }
      r.drawMeshes(draw);
    }
    if (culling) glDisable(GL_CULL_FACE);
    if (phase < 2) enterPhase(2);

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
  if (scaled && scenePasses == r.passes.size()) r.showScenePicture(w, h);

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
