// Interleaved model vertices (20 floats) and their attribute layout; textures with the
// filters and wrap modes their model file gives, mipmapped when the minifying filter asks.
#include "engine/render/ModelGpu.h"

#include "engine/render/GlApi.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace engine {

namespace {

// Copies a model primitive into GL buffers and, where its material has a usable texture, into a
// texture of its own. uploadModelPrimitive repacks the vertices into this layout, measures a
// bounding sphere, records the attributes in a vertex array and returns the GL names by value. The
// field offsets feed the attribute pointers directly, so a field's type or width must change
// together with its attribute call and the shaders. Both functions need the GL context to be
// current.
struct GpuVertex {
  float position[3];
  float normal[3];
  float color[4];
  float uv[2];
  // Joint numbers travel as floats because the attributes are all set up as GL_FLOAT; the skinned
  // shaders turn them back with int().
  float joints[4];
  float weights[4];
};

GLint glFilter(ModelFilter f) {
  switch (f) {
    case ModelFilter::Nearest:
      return GL_NEAREST;
    case ModelFilter::Linear:
      return GL_LINEAR;
    case ModelFilter::NearestMipmapNearest:
      return GL_NEAREST_MIPMAP_NEAREST;
    case ModelFilter::LinearMipmapNearest:
      return GL_LINEAR_MIPMAP_NEAREST;
    case ModelFilter::NearestMipmapLinear:
      return GL_NEAREST_MIPMAP_LINEAR;
    case ModelFilter::LinearMipmapLinear:
      return GL_LINEAR_MIPMAP_LINEAR;
  }
  return GL_LINEAR;
}

GLint glWrap(ModelWrap w) {
  switch (w) {
    case ModelWrap::Repeat:
      return GL_REPEAT;
    case ModelWrap::ClampToEdge:
      return GL_CLAMP_TO_EDGE;
    case ModelWrap::MirroredRepeat:
      return GL_MIRRORED_REPEAT;
  }
  return GL_REPEAT;
}

// True for the filters that read smaller levels. GL treats a texture with such a filter but no
// levels as incomplete, and it would sample as black.
bool usesMipmaps(ModelFilter f) {
  return f != ModelFilter::Nearest && f != ModelFilter::Linear;
}

}  // namespace

ModelGpuPrimitive uploadModelPrimitive(const ModelPrimitive& p, const ModelData& model) {
  std::vector<GpuVertex> vertices(p.vertices.size());
  for (size_t i = 0; i < p.vertices.size(); ++i) {
    const ModelVertex& v = p.vertices[i];
    GpuVertex& g = vertices[i];
    g = {{v.position.x, v.position.y, v.position.z},
         {v.normal.x, v.normal.y, v.normal.z},
         {v.color[0], v.color[1], v.color[2], v.color[3]},
         {v.uv.x, v.uv.y},
         {static_cast<float>(v.joints[0]), static_cast<float>(v.joints[1]),
          static_cast<float>(v.joints[2]), static_cast<float>(v.joints[3])},
         {v.weights[0], v.weights[1], v.weights[2], v.weights[3]}};
    // Without a skin the first weight becomes 1; the other three stay as loaded.
    if (!p.skinned) g.weights[0] = 1.0f;
  }
  ModelGpuPrimitive out;
  out.indexCount = static_cast<int>(p.indices.size());
  // The limits start crossed so that the first vertex replaces them all. The sphere's centre is
  // the middle of the box they form, and its radius reaches the farthest real vertex, not the
  // box's corner: for x from -1 to 3 the centre's x is 1.
  Vec3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
  for (const ModelVertex& v : p.vertices) {
    lo = {std::min(lo.x, v.position.x), std::min(lo.y, v.position.y), std::min(lo.z, v.position.z)};
    hi = {std::max(hi.x, v.position.x), std::max(hi.y, v.position.y), std::max(hi.z, v.position.z)};
  }
  out.center = p.vertices.empty() ? Vec3{} : (lo + hi) * 0.5f;
  for (const ModelVertex& v : p.vertices)
    out.radius = std::max(out.radius, (v.position - out.center).magnitude());
  glGenVertexArrays(1, &out.vao);
  glGenBuffers(1, &out.vbo);
  glGenBuffers(1, &out.ibo);
  // Bound before the calls below because the vertex array records the attribute pointers, each
  // with the GL_ARRAY_BUFFER bound at that moment, as well as the index buffer.
  glBindVertexArray(out.vao);
  glBindBuffer(GL_ARRAY_BUFFER, out.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(GpuVertex)),
               vertices.empty() ? nullptr : vertices.data(), GL_STATIC_DRAW);
  auto attribute = [](GLuint place, GLint width, size_t offset) {
    glEnableVertexAttribArray(place);
    glVertexAttribPointer(place, width, GL_FLOAT, GL_FALSE, sizeof(GpuVertex),
                          reinterpret_cast<void*>(offset));
  };
  attribute(0, 3, offsetof(GpuVertex, position));
  attribute(1, 3, offsetof(GpuVertex, normal));
  attribute(10, 4, offsetof(GpuVertex, color));
  attribute(11, 2, offsetof(GpuVertex, uv));
  attribute(12, 4, offsetof(GpuVertex, joints));
  attribute(13, 4, offsetof(GpuVertex, weights));
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, out.ibo);
  // Four bytes an index, which the renderer's draw calls read as GL_UNSIGNED_INT.
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(p.indices.size() * 4),
               p.indices.empty() ? nullptr : p.indices.data(), GL_STATIC_DRAW);
  // The instanced path reads its matrix and tint per instance from the stream buffer; skinned
  // primitives draw one at a time and take theirs from uniforms.
  for (GLuint a = 2; a <= 9 && !p.skinned; ++a) {
    // Only switched on here: drawMeshes sets the pointers before each draw, since their offset
    // depends on that draw's first instance. The divisor moves them on once an instance instead of
    // once a vertex.
    glEnableVertexAttribArray(a);
    glVertexAttribDivisor(a, 1);
  }
  // The vertex array is let go while the index buffer is still bound; unbinding that buffer first
  // would remove it from the array.
  glBindVertexArray(0);

  const int material = p.material;
  // A material or texture index that is negative or past its list leaves the texture name at 0,
  // which the renderer draws with its untextured program.
  if (material >= 0 && static_cast<size_t>(material) < model.materials.size()) {
    const int t = model.materials[material].texture;
    if (p.hasUv && t >= 0 && static_cast<size_t>(t) < model.textures.size()) {
      const ModelTexture& tex = model.textures[t];
      // Primitives that share a material still get a texture each, so one can be released without
      // touching another.
      glGenTextures(1, &out.texture);
      // It stays bound to the active texture unit on return, so the renderer binds its glyph atlas
      // only after gathering the models.
      glBindTexture(GL_TEXTURE_2D, out.texture);
      glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, tex.width, tex.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                   tex.rgba.data());
      const ModelSampler& s = tex.sampler;
      // Has to follow the image upload, as the smaller levels are computed from level 0.
      if (usesMipmaps(s.minFilter)) glGenerateMipmap(GL_TEXTURE_2D);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, glFilter(s.minFilter));
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, glFilter(s.magFilter));
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, glWrap(s.wrapS));
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, glWrap(s.wrapT));
    }
  }
  return out;
}

// Whoever holds the names must delete them once only: the renderer copies them into its own mesh
// records and deletes them there, so this must not be called on the original as well.
void releaseModelGpuPrimitive(ModelGpuPrimitive& p) {
  if (p.vao) glDeleteVertexArrays(1, &p.vao);
  if (p.vbo) glDeleteBuffers(1, &p.vbo);
  if (p.ibo) glDeleteBuffers(1, &p.ibo);
  if (p.texture) glDeleteTextures(1, &p.texture);
  // Back to zero names, so a second call deletes nothing.
  p = ModelGpuPrimitive{};
}

}  // namespace engine
