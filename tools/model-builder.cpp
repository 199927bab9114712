// model-builder: makes the game's models from the recipes in tools/recipes and writes them as
// glTF binary files into assets/models. A recipe names nodes (a hierarchy with rest
// transforms), parametric parts on them (bevelled boxes, cylinders and cones, capsules,
// spheres, lathed profiles, extruded outlines), colours from the one palette
// (tools/recipes/palette.json), glowing materials, an optional skin over chosen nodes, and
// key-framed clips. The output is the same on every run; --check builds every model in
// memory and fails, naming each one, when a committed file differs from its recipe.
//
//   model-builder [--check] [--out DIR] [RECIPE.json...]   (default: every recipe)
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <numbers>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/model/GltfWriter.h"

namespace fs = std::filesystem;
using engine::Mat4;
using engine::ModelData;
using engine::ModelMaterial;
using engine::ModelNode;
using engine::ModelPrimitive;
using engine::ModelVertex;
using engine::Quat;
using engine::Vec2;
using engine::Vec3;
using nlohmann::json;

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// A recipe problem: the file, where in it, and what.
struct RecipeError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Typed access to one recipe's JSON, shared by all of Builder. The optional readers give the
// fallback only when the key is absent; a value that is present with the wrong type is an error,
// so a mistyped recipe never builds with a default in its place. The `at` argument is the path of
// the enclosing object and serves the messages alone.
class Reader {
 public:
  Reader(std::string file) : file_(std::move(file)) {}
  // Every recipe problem found through this class leaves here as a RecipeError, which main catches
  // for each recipe. The message reads file, path, reason, such as `x.json: /nodes/2/name:
  // missing`; an empty path stands for the whole document and prints as `/`. Callers rely on it
  // not returning: they use the checked value straight afterwards.
  [[noreturn]] void fail(const std::string& at, const std::string& what) const {
    throw RecipeError(file_ + ": " + (at.empty() ? "/" : at) + ": " + what);
  }
  float number(const json& o, const char* key, float fallback, const std::string& at) const {
    auto it = o.find(key);
    if (it == o.end()) return fallback;
    if (!it->is_number()) fail(at + "/" + key, "expected a number");
    return it->get<float>();
  }
  // The presence check has to come first, since number() would quietly hand back its fallback of 0
  // for an absent key.
  float required(const json& o, const char* key, const std::string& at) const {
    if (!o.contains(key)) fail(at + "/" + key, "missing");
    return number(o, key, 0, at);
  }
  Vec3 vec3(const json& o, const char* key, Vec3 fallback, const std::string& at) const {
    auto it = o.find(key);
    if (it == o.end()) return fallback;
    if (!it->is_array() || it->size() != 3) fail(at + "/" + key, "expected [x, y, z]");
    for (const json& v : *it)
      if (!v.is_number()) fail(at + "/" + key, "expected [x, y, z]");
    return {(*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>()};
  }
  // An empty string in the recipe is returned as it is, so callers that pass "" as the fallback
  // treat absent and empty alike.
  std::string text(const json& o, const char* key, const std::string& fallback,
                   const std::string& at) const {
    auto it = o.find(key);
    if (it == o.end()) return fallback;
    if (!it->is_string()) fail(at + "/" + key, "expected a string");
    return it->get<std::string>();
  }
  // Unlike the readers above this has no fallback: the list must be there and hold at least two
  // points, which gives lathe() at least one edge to work on.
  std::vector<Vec2> points(const json& o, const char* key, const std::string& at) const {
    auto it = o.find(key);
    if (it == o.end() || !it->is_array() || it->size() < 2)
      fail(at + "/" + key, "expected a list of [a, b] points");
    std::vector<Vec2> out;
    for (const json& p : *it) {
      if (!p.is_array() || p.size() != 2 || !p[0].is_number() || !p[1].is_number())
        fail(at + "/" + key, "expected a list of [a, b] points");
      out.push_back({p[0].get<float>(), p[1].get<float>()});
    }
    return out;
  }

 private:
  std::string file_;
};

// Triangles being collected for one part, in the part's own space.
struct Shape {
  // Both lists only grow. Each maker notes the vertex count before adding and offsets its indices
  // by it, so one Shape could take several pieces.
  std::vector<ModelVertex> vertices;
  std::vector<uint32_t> indices;

  // Normals are brought to unit length here, so makers may pass any non-zero direction. The
  // returned index is what triangle() and quad() take.
  uint32_t add(Vec3 p, Vec3 n) {
    ModelVertex v;
    v.position = p;
    v.normal = n.normalized();
    vertices.push_back(v);
    return static_cast<uint32_t>(vertices.size() - 1);
  }
  // The winding given here need not be right: buildMeshes compares each triangle with the normals
  // of its corners and swaps two of them where needed. The normals are therefore what must point
  // outward.
  void triangle(uint32_t a, uint32_t b, uint32_t c) { indices.insert(indices.end(), {a, b, c}); }
  // The corners go round the rim in order, as the quad is split along the diagonal from a to c.
  void quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    triangle(a, b, c);
    triangle(a, c, d);
  }
};

Vec3 cross(Vec3 a, Vec3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float dot(Vec3 a, Vec3 b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}

// A box of `size` whose edges and corners are rounded with radius `bevel`: a grid on each face,
// denser over the rounded band, pushed out from the inner box.
void bevelledBox(Shape& s, Vec3 size, float bevel, int steps) {
  const Vec3 h = size * 0.5f;
  // The bevel can be no larger than the smallest half extent, or the inner box would turn inside
  // out and the clamp bounds below would cross. A box of size 1 x 1 x 0.2 asked for a bevel of 0.3
  // gets 0.1.
  bevel = std::min({bevel, h.x, h.y, h.z});
  // Grid positions along one direction of a face: close together in the two rounded bands and
  // nothing between them, since the middle is flat. Half extent 0.5, bevel 0.1 and 2 steps give
  // -0.5, -0.45, -0.4, 0.4, 0.45, 0.5. Without a bevel just the two ends remain.
  auto coords = [&](float half) {
    std::vector<float> c;
    if (bevel <= 0) return std::vector<float>{-half, half};
    for (int j = 0; j < steps; ++j) c.push_back(-half + bevel * j / steps);
    c.push_back(-half + bevel);
    c.push_back(half - bevel);
    for (int j = 1; j <= steps; ++j) c.push_back(half - bevel + bevel * j / steps);
    // When the bevel takes up the whole half extent, both bands end at 0 and that position would
    // appear twice, giving a strip of quads with no width.
    c.erase(std::unique(c.begin(), c.end()), c.end());
    return c;
  };
  const float half[3] = {h.x, h.y, h.z};
  for (int axis = 0; axis < 3; ++axis)
    for (int sign = -1; sign <= 1; sign += 2) {
      // The two directions that span the face, taken cyclically: for axis 1 (y) they are z and x.
      const int ua = (axis + 1) % 3, va = (axis + 2) % 3;
      const std::vector<float> cu = coords(half[ua]), cv = coords(half[va]);
      // Each of the six faces has vertices of its own. With a bevel, neighbouring faces work out
      // the same point and normal along their common edge, so no crease shows there; without one,
      // the separate vertices keep the edge hard.
      const uint32_t base = static_cast<uint32_t>(s.vertices.size());
      for (float v : cv)
        for (float u : cu) {
          float q[3];
          q[axis] = sign * half[axis];
          q[ua] = u;
          q[va] = v;
          Vec3 p{q[0], q[1], q[2]};
          // The nearest point of the inner box, which is the full box shrunk by the bevel on every
          // side. The surface lies at distance `bevel` from it. For a unit cube with bevel 0.1,
          // the edge point (0.5, 0.5, 0) has inner point (0.4, 0.4, 0) and normal (0.707, 0.707,
          // 0), and so moves to about (0.471, 0.471, 0).
          Vec3 inner{std::clamp(p.x, -h.x + bevel, h.x - bevel),
                     std::clamp(p.y, -h.y + bevel, h.y - bevel),
                     std::clamp(p.z, -h.z + bevel, h.z - bevel)};
          Vec3 d = p - inner;
          Vec3 n = d.sqrMagnitude() > 1e-12f ? d.normalized() : Vec3{};
          // Without a bevel the inner point is the point itself and gives no direction, so the
          // face's own normal is used.
          if (n.sqrMagnitude() == 0) {
            float f[3] = {0, 0, 0};
            f[axis] = static_cast<float>(sign);
            n = {f[0], f[1], f[2]};
          }
          s.add(bevel > 0 ? inner + n * bevel : p, n);
        }
      const uint32_t w = static_cast<uint32_t>(cu.size());
      // Vertices were added row by row with u running fastest, so a step in u is 1 and a step in v
      // is w.
      for (uint32_t j = 0; j + 1 < cv.size(); ++j)
        for (uint32_t i = 0; i + 1 < w; ++i)
          s.quad(base + j * w + i, base + j * w + i + 1, base + (j + 1) * w + i + 1,
                 base + (j + 1) * w + i);
    }
}

// A profile of (radius, height) points turned about y. Neighbouring bands share normals where
// the profile bends gently and keep a hard edge where it turns sharply.
void lathe(Shape& s, const std::vector<Vec2>& profile, int segments) {
  const size_t n = profile.size();
  std::vector<Vec2> edgeNormal(n - 1);
  for (size_t i = 0; i + 1 < n; ++i) {
    const Vec2 d = profile[i + 1] - profile[i];
    // The edge direction turned a quarter clockwise, which points away from the y axis when the
    // profile climbs: an edge going up, (0, 1), gives (1, 0). An outer profile must therefore run
    // from bottom to top, because buildMeshes winds the triangles to match these normals.
    edgeNormal[i] = Vec2{d.y, -d.x}.normalized();
  }
  // Turns a (radius, height) pair by angle t about y. It serves for points and normals alike, the
  // normal's outward part taking the place of the radius.
  auto around = [&](Vec2 rn, float t) {
    return Vec3{rn.x * std::cos(t), rn.y, rn.x * std::sin(t)};
  };
  for (size_t e = 0; e + 1 < n; ++e) {
    // Two equal profile points make a band with no height or width. capsuleProfile produces such a
    // pair at the equator when there is no straight part.
    if ((profile[e + 1] - profile[e]).sqrMagnitude() < 1e-12f) continue;
    // The normal of `edge` at one of its two end points. A point that shares the number of the
    // edge is its start, so the neighbour is the edge before; otherwise it is the edge after. For
    // edge 0 `other` wraps round, which does no harm because the next line returns before it is
    // used.
    auto normalAt = [&](size_t point, size_t edge) {
      const size_t other = point == edge ? edge - 1 : edge + 1;
      if (point == edge && edge == 0) return edgeNormal[edge];
      if (point != edge && edge + 1 >= n - 1) return edgeNormal[edge];
      const Vec2 a = edgeNormal[edge], b = edgeNormal[other];
      // Edges whose normals differ by more than 45 degrees keep their own normals. A cylinder's
      // cap and side stand at 90 degrees and stay sharp; the bands of a capsule cap with 4 rings
      // differ by 22.5 degrees and are smoothed.
      if (a.x * b.x + a.y * b.y < std::cos(45.0f * kPi / 180)) return a;
      return (a + b).normalized();
    };
    const Vec2 n0 = normalAt(e, e), n1 = normalAt(e + 1, e);
    const uint32_t base = static_cast<uint32_t>(s.vertices.size());
    // One column more than there are segments: the last lies on the first and closes the ring, so
    // the index arithmetic below needs no wrap-around. Each column adds the lower point and then
    // the upper, hence the factor 2 in the index of column k.
    for (int k = 0; k <= segments; ++k) {
      const float t = 2 * kPi * static_cast<float>(k) / static_cast<float>(segments);
      s.add(around({profile[e].x, profile[e].y}, t), around(n0, t));
      s.add(around({profile[e + 1].x, profile[e + 1].y}, t), around(n1, t));
    }
    for (int k = 0; k < segments; ++k) {
      const uint32_t a = base + 2 * k;
      // Where an end of the band has radius 0, half of each quad collapses to a line; buildMeshes
      // drops those triangles.
      s.quad(a, a + 2, a + 3, a + 1);
    }
  }
}

// `length` is the whole height with both caps included. Radius 0.1 and length 0.5 leave a straight
// half of 0.15, so the profile runs from -0.25 to 0.25. A length below twice the radius is treated
// as a sphere of that radius. The points run from bottom to top, as lathe() needs.
std::vector<Vec2> capsuleProfile(float radius, float length, int rings) {
  const float straight = std::max(length - 2 * radius, 0.0f) * 0.5f;
  std::vector<Vec2> p;
  for (int i = 0; i <= rings; ++i) {
    const float a = -kPi / 2 + (kPi / 2) * i / rings;
    p.push_back({radius * std::cos(a), -straight + radius * std::sin(a)});
  }
  for (int i = 0; i <= rings; ++i) {
    const float a = (kPi / 2) * i / rings;
    p.push_back({radius * std::cos(a), straight + radius * std::sin(a)});
  }
  // The cosine of a rounded quarter turn is not exactly 0, and the poles have to lie on the axis
  // for the cap to close in a point.
  p.front().x = 0;
  p.back().x = 0;
  return p;
}

// Ear clipping of a simple polygon given counter-clockwise.
std::vector<uint32_t> triangulate(const std::vector<Vec2>& poly) {
  std::vector<uint32_t> idx(poly.size()), out;
  for (size_t i = 0; i < idx.size(); ++i) idx[i] = static_cast<uint32_t>(i);
  auto crossz = [](Vec2 a, Vec2 b, Vec2 c) {
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
  };
  size_t guard = 0;
  while (idx.size() > 3 && guard++ < 10000) {
    bool clipped = false;
    for (size_t i = 0; i < idx.size(); ++i) {
      const uint32_t a = idx[(i + idx.size() - 1) % idx.size()], b = idx[i],
                     c = idx[(i + 1) % idx.size()];
      // A cross product of 0 or less means a reflex or straight corner, which is no ear. This test
      // is the reason the polygon has to be counter-clockwise.
      if (crossz(poly[a], poly[b], poly[c]) <= 0) continue;
      bool inside = false;
      // An ear must hold no other remaining corner, or the cut would run across the outline. The
      // comparisons are strict, so a point exactly on the triangle's rim does not block it.
      for (uint32_t o : idx) {
        if (o == a || o == b || o == c) continue;
        if (crossz(poly[a], poly[b], poly[o]) > 0 && crossz(poly[b], poly[c], poly[o]) > 0 &&
            crossz(poly[c], poly[a], poly[o]) > 0)
          inside = true;
      }
      if (inside) continue;
      out.insert(out.end(), {a, b, c});
      idx.erase(idx.begin() + static_cast<long>(i));
      clipped = true;
      break;
    }
    if (!clipped) break;
  }
  if (idx.size() == 3) out.insert(out.end(), {idx[0], idx[1], idx[2]});
  return out;
}

// An outline in x and y (counter-clockwise) pushed `depth` along z, centred on z = 0.
void extrude(Shape& s, std::vector<Vec2> outline, float depth) {
  // Twice the signed area, of which just the sign is used: the unit square (0,0), (1,0), (1,1),
  // (0,1) sums to 2, and the same points in reverse to -2. A clockwise outline is reversed, since
  // both triangulate() and the wall normals below depend on the order.
  float area = 0;
  for (size_t i = 0; i < outline.size(); ++i) {
    const Vec2 a = outline[i], b = outline[(i + 1) % outline.size()];
    area += a.x * b.y - b.x * a.y;
  }
  if (area < 0) std::reverse(outline.begin(), outline.end());
  const std::vector<uint32_t> caps = triangulate(outline);
  for (int side = -1; side <= 1; side += 2) {
    const uint32_t base = static_cast<uint32_t>(s.vertices.size());
    for (Vec2 p : outline) s.add({p.x, p.y, side * depth * 0.5f}, {0, 0, static_cast<float>(side)});
    // Both caps use the same triangle order although they face opposite ways; buildMeshes turns
    // the triangles of one of them round.
    for (size_t i = 0; i + 2 < caps.size(); i += 3)
      s.triangle(base + caps[i], base + caps[i + 1], base + caps[i + 2]);
  }
  for (size_t i = 0; i < outline.size(); ++i) {
    const Vec2 a = outline[i], b = outline[(i + 1) % outline.size()];
    // The edge turned a quarter clockwise points outward on a counter-clockwise outline: the
    // bottom edge from (0,0) to (1,0) gives (0,-1). Every wall has four vertices of its own, so
    // corners of the outline stay sharp, even on a curve made of many points.
    const Vec3 n = Vec3{b.y - a.y, a.x - b.x, 0}.normalized();
    const float z = depth * 0.5f;
    const uint32_t v0 = s.add({a.x, a.y, -z}, n), v1 = s.add({b.x, b.y, -z}, n),
                   v2 = s.add({b.x, b.y, z}, n), v3 = s.add({a.x, a.y, z}, n);
    s.quad(v0, v1, v2, v3);
  }
}

// Turns a shape made about y to lie along `axis`.
void pointAlong(Shape& s, const std::string& axis) {
  // Applied to every kind of shape, boxes and extrusions too. Values other than "x" and "z" leave
  // the shape unturned.
  Quat q;
  if (axis == "x")
    q = Quat::euler({0, 0, -90});
  else if (axis == "z")
    q = Quat::euler({90, 0, 0});
  else
    return;
  for (ModelVertex& v : s.vertices) {
    v.position = q * v.position;
    v.normal = q * v.normal;
  }
}

struct Recipe {
  std::string name;
  ModelData model;
};

// Turns one recipe into a ModelData. Materials and nodes are read first, then the skin, then the
// meshes that refer to all three, and last the clips. An index in the recipe's node list is also
// the index in the model's nodes, in `rest`, in `jointOf` and in restEuler_; the skinned mesh's
// node is appended after them so as not to shift any. The node and material tables are filled by
// build() and not cleared, so each recipe takes a fresh Builder. The palette is held by reference
// and must outlive it.
class Builder {
 public:
  Builder(const json& palette, const std::string& file) : palette_(palette), r_(file) {}

  Recipe build(const json& recipe) {
    Recipe out;
    if (!recipe.is_object()) r_.fail("", "expected a recipe object");
    out.name = r_.text(recipe, "model", "", "");
    if (out.name.empty()) r_.fail("/model", "missing: the name of the model file to write");
    ModelData& m = out.model;
    readMaterials(recipe, m);
    readNodes(recipe, m);
    // Taken before readSkin adds its node, so this and jointOf cover exactly the recipe's own
    // nodes.
    const std::vector<Mat4> rest = m.restMatrices();
    std::vector<int> jointOf(m.nodes.size(), -1);
    int skinNode = -1;
    if (recipe.contains("skin")) skinNode = readSkin(recipe["skin"], m, rest, jointOf);
    buildMeshes(recipe, m, rest, jointOf, skinNode);
    readClips(recipe, m);
    return out;
  }

 private:
  void readMaterials(const json& recipe, ModelData& m) {
    // Material 0 is for parts that name none. It is not entered in materialIndex_, so a recipe can
    // name "plain" only if it defines a material of that name itself.
    m.materials.push_back(ModelMaterial{"plain", {1, 1, 1, 1}, {}, -1});
    if (!recipe.contains("materials")) return;
    const json& mats = recipe["materials"];
    if (!mats.is_object()) r_.fail("/materials", "expected an object of named materials");
    // The JSON object hands out its keys in sorted order, so material numbers follow the names and
    // not their place in the recipe.
    for (auto it = mats.begin(); it != mats.end(); ++it) {
      const std::string at = "/materials/" + it.key();
      ModelMaterial mat;
      mat.name = it.key();
      mat.emissive = r_.vec3(*it, "emissive", {}, at);
      m.materials.push_back(mat);
      materialIndex_[it.key()] = static_cast<int>(m.materials.size()) - 1;
    }
  }

  void readNodes(const json& recipe, ModelData& m) {
    if (!recipe.contains("nodes") || !recipe["nodes"].is_array() || recipe["nodes"].empty())
      r_.fail("/nodes", "expected a list of nodes");
    const json& nodes = recipe["nodes"];
    for (size_t i = 0; i < nodes.size(); ++i) {
      const std::string at = "/nodes/" + std::to_string(i);
      const json& n = nodes[i];
      ModelNode node;
      node.name = r_.text(n, "name", "", at);
      if (node.name.empty()) r_.fail(at + "/name", "missing");
      if (m.findNode(node.name) >= 0) r_.fail(at + "/name", "\"" + node.name + "\" is used twice");
      const std::string parent = r_.text(n, "parent", "", at);
      if (!parent.empty()) {
        // The parent is looked up among the nodes read so far, so parents must be listed before
        // their children. This also rules out cycles.
        node.parent = m.findNode(parent);
        if (node.parent < 0) r_.fail(at + "/parent", "no earlier node \"" + parent + "\"");
      }
      node.translation = r_.vec3(n, "position", {}, at);
      // The angles are kept as written because posesToTracks fills gaps with them, and clip keys
      // are given in angles, not quaternions.
      restEuler_.push_back(r_.vec3(n, "euler", {}, at));
      node.rotation = Quat::euler(restEuler_.back());
      node.scale = r_.vec3(n, "scale", {1, 1, 1}, at);
      m.nodes.push_back(node);
      const int index = static_cast<int>(m.nodes.size()) - 1;
      if (node.parent >= 0)
        m.nodes[node.parent].children.push_back(index);
      else
        m.roots.push_back(index);
    }
  }

  int readSkin(const json& skin, ModelData& m, const std::vector<Mat4>& rest,
               std::vector<int>& jointOf) {
    const std::string at = "/skin";
    const std::string meshNode = r_.text(skin, "mesh", "", at);
    if (meshNode.empty()) r_.fail(at + "/mesh", "missing: the name of the skinned mesh's node");
    if (!skin.contains("joints") || !skin["joints"].is_array())
      r_.fail(at + "/joints", "expected a list of node names");
    engine::ModelSkin s;
    s.name = meshNode;
    for (const json& j : skin["joints"]) {
      const int node = j.is_string() ? m.findNode(j.get<std::string>()) : -1;
      if (node < 0) r_.fail(at + "/joints", "no node " + j.dump());
      // Vertices name a joint by its place in the skin's list, not by its node index; jointOf
      // turns one into the other and stays -1 for other nodes.
      jointOf[node] = static_cast<int>(s.joints.size());
      s.joints.push_back(node);
      // Skinned vertices are stored in model space at rest, and this matrix takes them into the
      // joint's space. With the joints at rest the two cancel and the mesh appears as built.
      s.inverseBind.push_back(rest[node].inverse());
    }
    if (s.joints.size() > static_cast<size_t>(engine::kMaxModelJoints))
      r_.fail(at + "/joints", "more joints than the skinned shader takes");
    m.skins.push_back(s);
    // The node that carries the skinned mesh is a root with no transform set, as its vertices are
    // already in model space. Its `skin` of 0 is the one skin a recipe can have.
    ModelNode node;
    node.name = meshNode;
    node.skin = 0;
    m.nodes.push_back(node);
    m.roots.push_back(static_cast<int>(m.nodes.size()) - 1);
    return static_cast<int>(m.nodes.size()) - 1;
  }

  // The palette colour goes into the part's vertices, so parts of different colours can share one
  // material and thus one primitive.
  std::array<float, 4> color(const json& part, const std::string& at) {
    const std::string name = r_.text(part, "color", "", at);
    auto it = palette_.find(name);
    if (name.empty() || it == palette_.end() || !it->is_array() || it->size() != 3)
      r_.fail(at + "/color", "\"" + name + "\" is not a colour of the palette");
    return {(*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>(), 1.0f};
  }

  Shape makeShape(const json& part, const std::string& at) {
    Shape s;
    const std::string shape = r_.text(part, "shape", "", at);
    const int segments = static_cast<int>(r_.number(part, "segments", 16, at));
    if (shape == "box") {
      bevelledBox(s, r_.vec3(part, "size", {1, 1, 1}, at), r_.number(part, "bevel", 0, at),
                  static_cast<int>(r_.number(part, "bevelSteps", 2, at)));
    } else if (shape == "cylinder") {
      // The two end radii fall back to `radius`, so one shape covers cylinders, tapers and cones:
      // `radiusTop` 0 gives a cone. The profile starts and ends on the axis, which makes the caps.
      const float radius = r_.number(part, "radius", 0.5f, at);
      const float top = r_.number(part, "radiusTop", radius, at);
      const float bottom = r_.number(part, "radiusBottom", radius, at);
      const float h = r_.required(part, "height", at) * 0.5f;
      lathe(s, {{0, -h}, {bottom, -h}, {top, h}, {0, h}}, segments);
    } else if (shape == "capsule") {
      const float radius = r_.required(part, "radius", at);
      lathe(s,
            capsuleProfile(radius, r_.required(part, "length", at),
                           static_cast<int>(r_.number(part, "rings", 4, at))),
            segments);
    } else if (shape == "sphere") {
      const float radius = r_.required(part, "radius", at);
      // A sphere is a capsule whose length leaves no straight part.
      lathe(s,
            capsuleProfile(radius, 2 * radius, static_cast<int>(r_.number(part, "rings", 5, at))),
            segments);
    } else if (shape == "lathe") {
      lathe(s, r_.points(part, "profile", at), segments);
    } else if (shape == "extrude") {
      extrude(s, r_.points(part, "outline", at), r_.required(part, "depth", at));
    } else {
      r_.fail(at + "/shape", "\"" + shape +
                                 "\" is not a part shape (box, cylinder, capsule, sphere, lathe, "
                                 "extrude)");
    }
    pointAlong(s, r_.text(part, "axis", "y", at));
    return s;
  }

  // Every part goes into its node's mesh, or, on a joint, into the skinned mesh in model space;
  // one primitive a material.
  void buildMeshes(const json& recipe, ModelData& m, const std::vector<Mat4>& rest,
                   const std::vector<int>& jointOf, int skinNode) {
    const json& nodes = recipe["nodes"];
    // Ordered maps, so meshes and primitives come out in node and material order on every run,
    // which the byte comparison of --check depends on.
    std::map<int, std::map<int, ModelPrimitive>> byNode;  // node, material
    for (size_t i = 0; i < nodes.size(); ++i) {
      const json& n = nodes[i];
      if (!n.contains("parts")) continue;
      const std::string at = "/nodes/" + std::to_string(i) + "/parts";
      if (!n["parts"].is_array()) r_.fail(at, "expected a list of parts");
      const int joint = jointOf[i];
      // A part on a joint goes into the one skinned mesh; any other stays in its node's mesh and
      // moves with that node.
      const int target = joint >= 0 ? skinNode : static_cast<int>(i);
      for (size_t p = 0; p < n["parts"].size(); ++p) {
        const json& part = n["parts"][p];
        const std::string pat = at + "/" + std::to_string(p);
        Shape s = makeShape(part, pat);
        const std::array<float, 4> c = color(part, pat);
        int material = 0;
        if (part.contains("material")) {
          const std::string name = r_.text(part, "material", "", pat);
          auto it = materialIndex_.find(name);
          if (it == materialIndex_.end())
            r_.fail(pat + "/material", "no material \"" + name + "\"");
          material = it->second;
        }
        const Mat4 local = Mat4::trs(r_.vec3(part, "position", {}, pat),
                                     Quat::euler(r_.vec3(part, "euler", {}, pat)),
                                     r_.vec3(part, "scale", {1, 1, 1}, pat));
        // Skinned vertices need the rest transform of their joint to reach model space. For the
        // others the node's own transform is applied when the model is drawn, so including it here
        // would apply it twice.
        const Mat4 place = joint >= 0 ? rest[i] * local : local;
        // Where a part runs into a neighbouring joint it shares its weight: knees and elbows
        // bend the skin instead of tearing it.
        int blendJoint = -1;
        float from = 0, to = 0;
        if (part.contains("blend")) {
          const json& b = part["blend"];
          const std::string name = r_.text(b, "joint", "", pat + "/blend");
          const int node = m.findNode(name);
          if (node < 0 || jointOf[node] < 0)
            r_.fail(pat + "/blend/joint", "\"" + name + "\" is not a joint");
          blendJoint = jointOf[node];
          // The two heights are measured along y in the node's own space. `from` may lie above or
          // below `to`, but they must differ, as the weight is divided by their distance.
          from = r_.required(b, "from", pat + "/blend");
          to = r_.required(b, "to", pat + "/blend");
        }
        ModelPrimitive& prim = byNode[target][material];
        prim.material = material;
        prim.skinned = joint >= 0;
        // The primitive may already hold earlier parts with the same material, so this part's
        // indices are shifted past them.
        const uint32_t base = static_cast<uint32_t>(prim.vertices.size());
        // Used for the normals alone. With a scale of (2, 1, 1) it halves a normal's x, which
        // keeps the normal at right angles to the stretched surface.
        const Mat4 inv = place.inverse();
        for (ModelVertex v : s.vertices) {
          const Vec3 partPoint = v.position;
          const Vec3 nodePoint = local.transformPoint(partPoint);
          v.position = place.transformPoint(partPoint);
          // Normals through the inverse transpose, for scaled parts.
          const Vec3 nn{inv.m[0] * v.normal.x + inv.m[1] * v.normal.y + inv.m[2] * v.normal.z,
                        inv.m[4] * v.normal.x + inv.m[5] * v.normal.y + inv.m[6] * v.normal.z,
                        inv.m[8] * v.normal.x + inv.m[9] * v.normal.y + inv.m[10] * v.normal.z};
          v.normal = nn.normalized();
          v.color = c;
          if (joint >= 0) {
            v.joints = {static_cast<uint16_t>(joint), 0, 0, 0};
            v.weights = {1, 0, 0, 0};
            if (blendJoint >= 0) {
              // The share of the neighbouring joint grows from 0 at `from` to one half at `to` and
              // stays there. With from -0.3 and to -0.5, a vertex at y = -0.4 is halfway, so w is
              // 0.25 and the weights are 0.75 and 0.25. Two parts that meet, each blending toward
              // the other's joint, thus reach equal weights at the seam.
              const float w = std::clamp((nodePoint.y - from) / (to - from), 0.0f, 1.0f) * 0.5f;
              if (w > 0) {
                v.joints[1] = static_cast<uint16_t>(blendJoint);
                v.weights = {1 - w, w, 0, 0};
              }
            }
          }
          prim.vertices.push_back(v);
        }
        for (size_t t = 0; t + 2 < s.indices.size(); t += 3) {
          uint32_t a = base + s.indices[t], b = base + s.indices[t + 1],
                   c2 = base + s.indices[t + 2];
          // Counter-clockwise seen from outside in the left-handed world: cross points inward.
          const Vec3 pa = prim.vertices[a].position, pb = prim.vertices[b].position,
                     pc = prim.vertices[c2].position;
          const Vec3 out =
              prim.vertices[a].normal + prim.vertices[b].normal + prim.vertices[c2].normal;
          // The sum of the corner normals stands for outward. Only the indices are exchanged; pb
          // and pc keep their old values, which does not matter to the next line, as swapping them
          // changes the sign of the cross product and not its length.
          if (dot(cross(pb - pa, pc - pa), out) > 0) std::swap(b, c2);
          // Drops triangles with next to no area, such as those at the poles of a lathed shape.
          // Their vertices stay in the list unused.
          if (cross(pb - pa, pc - pa).sqrMagnitude() < 1e-14f) continue;
          prim.indices.insert(prim.indices.end(), {a, b, c2});
        }
      }
    }
    for (auto& [node, prims] : byNode) {
      engine::ModelMesh mesh;
      mesh.name = m.nodes[node].name;
      for (auto& [material, prim] : prims) mesh.primitives.push_back(std::move(prim));
      m.meshes.push_back(std::move(mesh));
      m.nodes[node].mesh = static_cast<int>(m.meshes.size()) - 1;
    }
  }

  void readClips(const json& recipe, ModelData& m) {
    if (!recipe.contains("clips")) return;
    const json& clips = recipe["clips"];
    if (!clips.is_array()) r_.fail("/clips", "expected a list of clips");
    std::vector<int> joints = m.skins.empty() ? std::vector<int>{} : m.skins[0].joints;
    for (size_t c = 0; c < clips.size(); ++c) {
      const std::string at = "/clips/" + std::to_string(c);
      // A copy, since posesToTracks rewrites the clip in place. Clips given as poses and as tracks
      // then go through the same checks below.
      json clip = clips[c];
      if (clip.is_object() && clip.contains("poses")) posesToTracks(clip, m, joints, at);
      engine::ModelAnimation anim;
      anim.name = r_.text(clip, "name", "", at);
      anim.length = r_.required(clip, "length", at);
      if (!clip.contains("tracks") || !clip["tracks"].is_array())
        r_.fail(at + "/tracks", "expected a list of tracks");
      bool reachesEnd = false;
      for (size_t t = 0; t < clip["tracks"].size(); ++t) {
        const std::string tat = at + "/tracks/" + std::to_string(t);
        const json& track = clip["tracks"][t];
        engine::ModelChannel ch;
        const std::string node = r_.text(track, "node", "", tat);
        ch.node = m.findNode(node);
        if (ch.node < 0) r_.fail(tat + "/node", "no node \"" + node + "\"");
        const std::string property = r_.text(track, "property", "", tat);
        if (property == "position")
          ch.path = engine::ModelChannelPath::Translation;
        else if (property == "rotation")
          ch.path = engine::ModelChannelPath::Rotation;
        else if (property == "scale")
          ch.path = engine::ModelChannelPath::Scale;
        else
          r_.fail(tat + "/property", "expected position, rotation or scale");
        const std::string interp = r_.text(track, "interpolation", "linear", tat);
        if (interp == "step")
          ch.interpolation = engine::ModelInterpolation::Step;
        else if (interp != "linear")
          r_.fail(tat + "/interpolation", "expected linear or step");
        if (!track.contains("keys") || !track["keys"].is_array() || track["keys"].empty())
          r_.fail(tat + "/keys", "expected a list of [time, [x, y, z]] keys");
        Quat previous;
        for (const json& key : track["keys"]) {
          if (!key.is_array() || key.size() != 2 || !key[0].is_number())
            r_.fail(tat + "/keys", "expected [time, [x, y, z]]");
          const float time = key[0].get<float>();
          // Times must rise strictly, so two keys at the same time are refused. The small
          // allowance lets a last key equal the length despite rounding.
          if ((!ch.times.empty() && time <= ch.times.back()) || time > anim.length + 1e-6f)
            r_.fail(tat + "/keys", "key times must increase and stay within the clip");
          // glTF stores no length for an animation; it follows from the last key. At least one
          // track must therefore have a key at the clip's end.
          reachesEnd = reachesEnd || std::fabs(time - anim.length) < 1e-6f;
          ch.times.push_back(time);
          // Wrapped in an object so that Reader::vec3 can check the value, which here has no key
          // of its own.
          const json wrapped = {{"v", key[1]}};
          const Vec3 v = r_.vec3(wrapped, "v", {}, tat + "/keys");
          if (ch.path == engine::ModelChannelPath::Rotation) {
            Quat q = Quat::euler(v);
            // Neighbouring keys on the same side of the sphere, so the blend takes the short way.
            if (q.x * previous.x + q.y * previous.y + q.z * previous.z + q.w * previous.w < 0)
              q = {-q.x, -q.y, -q.z, -q.w};
            previous = q;
            // Rotation keys take four values each and the others three, so `values` has to be read
            // by the channel's path.
            ch.values.insert(ch.values.end(), {q.x, q.y, q.z, q.w});
          } else {
            ch.values.insert(ch.values.end(), {v.x, v.y, v.z});
          }
        }
        anim.channels.push_back(std::move(ch));
      }
      if (!reachesEnd)
        r_.fail(at, "no track has a key at the clip's length, so the file would come out shorter");
      m.animations.push_back(std::move(anim));
    }
  }

  // A clip given as whole poses: {"time": t, "Joint": [euler], "Joint.position": [x, y, z]}.
  // Every joint gets a rotation track keyed at every pose (its rest angles where a pose leaves
  // it out), and every node whose position any pose sets gets a position track, so a clip
  // leaves nothing of another clip's pose behind.
  void posesToTracks(json& clip, const ModelData& m, const std::vector<int>& joints,
                     const std::string& at) {
    const json& poses = clip["poses"];
    if (!poses.is_array() || poses.empty()) r_.fail(at + "/poses", "expected a list of poses");
    // The nodes that get a position track, each once and in the order first met. The whole list is
    // needed before any track is made, because a node moved in one pose needs a key in all of
    // them.
    std::vector<std::string> moved;
    for (const json& pose : poses) {
      if (!pose.is_object() || !pose.contains("time"))
        r_.fail(at + "/poses", "each pose needs a time");
      for (auto it = pose.begin(); it != pose.end(); ++it) {
        if (it.key() == "time") continue;
        const size_t dot = it.key().find('.');
        const std::string node = it.key().substr(0, dot);
        if (m.findNode(node) < 0) r_.fail(at + "/poses", "no node \"" + node + "\"");
        if (dot != std::string::npos) {
          if (it.key().substr(dot) != ".position")
            r_.fail(at + "/poses", "\"" + it.key() + "\": only .position may follow a name");
          if (std::find(moved.begin(), moved.end(), node) == moved.end()) moved.push_back(node);
        }
      }
    }
    json tracks = json::array();
    auto toJson = [](Vec3 v) { return json::array({v.x, v.y, v.z}); };
    // A pose that leaves a joint out puts it back at rest and does not carry it over: with a knee
    // at 40 degrees at times 0 and 1 and not named at 0.5, it passes through its rest angles
    // halfway. Without a skin the list is empty and no rotation tracks are made.
    for (int j : joints) {
      json keys = json::array();
      for (const json& pose : poses)
        keys.push_back({pose["time"], pose.contains(m.nodes[j].name) ? pose[m.nodes[j].name]
                                                                     : toJson(restEuler_[j])});
      tracks.push_back({{"node", m.nodes[j].name}, {"property", "rotation"}, {"keys", keys}});
    }
    for (const std::string& node : moved) {
      const int n = m.findNode(node);
      json keys = json::array();
      for (const json& pose : poses)
        keys.push_back({pose["time"], pose.contains(node + ".position")
                                          ? pose[node + ".position"]
                                          : toJson(m.nodes[n].translation)});
      tracks.push_back({{"node", node}, {"property", "position"}, {"keys", keys}});
    }
    // The made tracks replace any the clip already had. `poses` refers into the clip, so it is
    // erased last, after its final use.
    clip["tracks"] = tracks;
    clip.erase("poses");
  }

  const json& palette_;
  Reader r_;
  std::vector<Vec3> restEuler_;
  std::map<std::string, int> materialIndex_;
};

// A file that cannot be opened and one that does not parse both become a RecipeError, so main
// reports them like any other recipe problem.
json readJson(const fs::path& file) {
  std::ifstream in(file);
  if (!in) throw RecipeError(file.string() + ": cannot be read");
  try {
    return json::parse(in);
  } catch (const json::parse_error& e) {
    throw RecipeError(file.string() + ": " + e.what());
  }
}

// An unreadable file gives an empty string. Under --check that differs from the built bytes, which
// are not empty by then, so a model that was never written is reported as well. Binary mode keeps
// line-end translation out of the comparison.
std::string readBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return {};
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

int main(int argc, char** argv) {
  const fs::path source = GETAWAY_SOURCE_DIR;
  const fs::path recipesDir = source / "tools" / "recipes";
  fs::path outDir = source / "assets" / "models";
  bool check = false;
  std::vector<fs::path> recipes;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--check")
      check = true;
    else if (a == "--out" && i + 1 < argc)
      outDir = argv[++i];
    else if (!a.empty() && a[0] == '-') {
      // An --out with nothing after it also ends up here, as the branch above needs a following
      // argument.
      std::cerr << "model-builder: unknown option " << a
                << "\nusage: model-builder [--check] [--out DIR] [RECIPE.json...]\n";
      return 2;
    } else
      recipes.push_back(a);
  }
  if (recipes.empty()) {
    for (const auto& e : fs::directory_iterator(recipesDir))
      if (e.path().extension() == ".json" && e.path().filename() != "palette.json")
        recipes.push_back(e.path());
    // Directory order is unspecified; sorting keeps the order of the messages the same from run to
    // run.
    std::sort(recipes.begin(), recipes.end());
  }
  int failures = 0;
  try {
    // Taken from the recipes directory even when the recipes on the command line lie elsewhere. If
    // it cannot be read, the outer catch ends the run, since no part could get its colour.
    const json palette = readJson(recipesDir / "palette.json");
    for (const fs::path& file : recipes) {
      // Caught recipe by recipe, so one bad recipe is counted and the others are still built or
      // checked.
      try {
        Builder builder(palette, file.string());
        const Recipe r = builder.build(readJson(file));
        std::string error;
        const std::string bytes = engine::writeGlb(r.model, error);
        if (bytes.empty()) throw RecipeError(file.string() + ": " + error);
        // The file is named after the recipe's "model" entry, not after the recipe file.
        const fs::path out = outDir / (r.name + ".glb");
        if (check) {
          if (readBytes(out) != bytes) {
            std::cerr << "model-builder: " << out.string() << " differs from its recipe "
                      << file.string() << "; run model-builder to rebuild it\n";
            ++failures;
          }
          continue;
        }
        fs::create_directories(outDir);
        std::ofstream o(out, std::ios::binary);
        o << bytes;
        if (!o) throw RecipeError(out.string() + ": cannot be written");
        size_t triangles = 0;
        for (const auto& mesh : r.model.meshes)
          for (const auto& p : mesh.primitives) triangles += p.indices.size() / 3;
        std::cout << "model-builder: " << out.string() << " (" << triangles << " triangles, "
                  << r.model.nodes.size() << " nodes, " << r.model.animations.size() << " clips)\n";
      } catch (const RecipeError& e) {
        std::cerr << "model-builder: " << e.what() << "\n";
        ++failures;
      }
    }
  } catch (const RecipeError& e) {
    std::cerr << "model-builder: " << e.what() << "\n";
    return 1;
  }
  // Exit status 1 means some recipe failed or, under --check, some model differed; 2 is kept for a
  // wrong command line.
  return failures ? 1 : 0;
}
