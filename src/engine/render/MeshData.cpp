// Primitive geometry. Left-handed world, y up; "counter-clockwise seen from outside" as a
// viewer in the world sees it, which the camera's mirrored view keeps on the screen.
#include "engine/render/MeshData.h"

#include <cmath>
#include <iterator>
#include <numbers>

namespace engine {

namespace {

// Builds each primitive around the origin, one unit across, as a list of vertices and a list of
// indices. The shape builders push vertices first, then hand index triples to addTriangle with a
// rough outward direction that settles the winding, so a builder may name corners in either order.
// Faces that meet at a hard edge have vertices of their own, because a vertex carries a single
// normal. buildPrimitive and buildCoarsePrimitive choose a builder and its facet counts, while
// buildTriangleMesh keeps the winding it is given.
constexpr int kRoundSegments = 24;  // around cylinders and spheres
constexpr int kSphereRings = 12;
// The coarse copies far instances draw with: a twelve-sided outline strays from the circle by
// 3.4 % of the radius, under a pixel once the shape is some twenty radii away.
constexpr int kCoarseRoundSegments = 12;
constexpr int kCoarseSphereRings = 6;

Vec3 cross(Vec3 a, Vec3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float dot(Vec3 a, Vec3 b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}
// A zero vector gives straight up instead of a division by zero, so a triangle without area still
// gets a unit normal.
Vec3 unit(Vec3 v) {
  float l = std::sqrt(dot(v, v));
  return l > 0 ? Vec3{v.x / l, v.y / l, v.z / l} : Vec3{0, 1, 0};
}

// Adds a triangle wound counter-clockwise as seen from `outward`. In a left-handed world that
// makes cross(b - a, c - a) point inward.
void addTriangle(MeshData& m, uint32_t a, uint32_t b, uint32_t c, Vec3 outward) {
  // The three vertices must already be in the mesh, since their positions decide the order;
  // `outward` needs only to be on the right side, not of unit length. Corners (0,0,0), (1,0,0),
  // (1,0,1) with outward up give the cross product (0,-1,0) and a dot of -1, so the order stays;
  // named the other way round they give +1, and b and c trade places.
  Vec3 n = cross(m.vertices[b].position - m.vertices[a].position,
                 m.vertices[c].position - m.vertices[a].position);
  if (dot(n, outward) > 0) std::swap(b, c);
  m.indices.insert(m.indices.end(), {a, b, c});
}

// u and v reach from the centre to the edges, so the quad's sides are twice their length. The
// corners go round the rim in order, which lets both triangles share the diagonal from the first
// to the third.
void addQuad(MeshData& m, Vec3 centre, Vec3 u, Vec3 v, Vec3 normal) {
  uint32_t base = static_cast<uint32_t>(m.vertices.size());
  m.vertices.push_back({centre - u - v, normal});
  m.vertices.push_back({centre + u - v, normal});
  m.vertices.push_back({centre + u + v, normal});
  m.vertices.push_back({centre - u + v, normal});
  addTriangle(m, base, base + 1, base + 2, normal);
  addTriangle(m, base, base + 2, base + 3, normal);
}

// Six quads of four vertices make 24 vertices and 36 indices; eight shared corners could not hold
// the three normals that meet at each.
MeshData box() {
  MeshData m;
  const Vec3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  for (int a = 0; a < 3; ++a) {
    // The remainders keep the three axes distinct: for a = 1 the normal is y, u lies along z and v
    // along x. Opposite faces use the same u and v, and addTriangle turns the winding to suit
    // each.
    Vec3 n = axes[a], u = axes[(a + 1) % 3] * 0.5f, v = axes[(a + 2) % 3] * 0.5f;
    addQuad(m, n * 0.5f, u, v, n);
    addQuad(m, n * -0.5f, u, v, n * -1.0f);
  }
  return m;
}

MeshData plane() {
  MeshData m;
  addQuad(m, {0, 0, 0}, {0.5f, 0, 0}, {0, 0, 0.5f}, {0, 1, 0});
  return m;
}

MeshData cylinder(int segments) {
  MeshData m;
  const float r = 0.5f;
  for (int cap = 0; cap < 2; ++cap) {
    float y = cap ? 0.5f : -0.5f;
    Vec3 n{0, cap ? 1.0f : -1.0f, 0};
    uint32_t centre = static_cast<uint32_t>(m.vertices.size());
    m.vertices.push_back({{0, y, 0}, n});
    for (int i = 0; i < segments; ++i) {
      float t = 2 * std::numbers::pi_v<float> * static_cast<float>(i) / segments;
      m.vertices.push_back({{r * std::sin(t), y, r * std::cos(t)}, n});
    }
    // The rim closes by wrapping: with 24 segments the last triangle joins rim vertex 23 to rim
    // vertex 0.
    for (int i = 0; i < segments; ++i)
      addTriangle(m, centre, centre + 1 + i, centre + 1 + (i + 1) % segments, n);
  }
  uint32_t side = static_cast<uint32_t>(m.vertices.size());
  // One column more than there are segments: the last repeats the first, so the loop below can
  // reach a + 2 and a + 3 without wrapping.
  for (int i = 0; i <= segments; ++i) {
    float t = 2 * std::numbers::pi_v<float> * static_cast<float>(i) / segments;
    Vec3 n{std::sin(t), 0, std::cos(t)};
    m.vertices.push_back({{r * n.x, -0.5f, r * n.z}, n});
    m.vertices.push_back({{r * n.x, 0.5f, r * n.z}, n});
  }
  for (int i = 0; i < segments; ++i) {
    uint32_t a = side + 2 * i;
    // Bottom and top vertices alternate, so a + 1 is above a, and a + 2 is the next one along the
    // bottom. The sum of the two normals points out through the middle of the facet.
    Vec3 out = m.vertices[a].normal + m.vertices[a + 2].normal;
    addTriangle(m, a, a + 2, a + 1, out);
    addTriangle(m, a + 1, a + 2, a + 3, out);
  }
  return m;
}

MeshData sphere(int segments, int rings) {
  MeshData m;
  const float r = 0.5f;
  for (int ring = 0; ring <= rings; ++ring) {
    float phi = std::numbers::pi_v<float> * static_cast<float>(ring) / rings;
    for (int i = 0; i <= segments; ++i) {
      float t = 2 * std::numbers::pi_v<float> * static_cast<float>(i) / segments;
      Vec3 n{std::sin(phi) * std::sin(t), std::cos(phi), std::sin(phi) * std::cos(t)};
      m.vertices.push_back({n * r, n});
    }
  }
  const uint32_t row = segments + 1;
  for (int ring = 0; ring < rings; ++ring)
    for (int i = 0; i < segments; ++i) {
      // a and b are neighbours on one ring, c and d the vertices below them on the next. The step
      // between rings is segments + 1 because each ring holds its first position twice.
      uint32_t a = ring * row + i, b = a + 1, c = a + row, d = c + 1;
      Vec3 out = m.vertices[a].normal + m.vertices[d].normal;
      // In the first band a and b both sit on the pole, and in the last c and d do, so one
      // triangle of each such cell would have no area and is left out. 24 segments and 12 rings
      // give 24 × 22 = 528 triangles.
      if (ring != 0) addTriangle(m, a, b, c, out);
      if (ring != rings - 1) addTriangle(m, b, d, c, out);
    }
  return m;
}

// Rings of the spot from its centre out, with the opacity at each: a smooth bell, so that the
// interpolation between rings leaves no visible edge.
constexpr float kSpotRings[][2] = {{0.0f, 1.0f}, {0.18f, 0.9f}, {0.34f, 0.62f}, {0.5f, 0.0f}};

MeshData spot() {
  MeshData m;
  const Vec3 up{0, 1, 0};
  const int rings = static_cast<int>(std::size(kSpotRings));
  m.vertices.push_back({{0, 0, 0}, up});
  // Each vertex needs its alpha pushed with it: the renderer's upload uses the opacities only when
  // both lists have the same length.
  m.alphas.push_back(kSpotRings[0][1]);
  for (int ring = 1; ring < rings; ++ring)
    for (int i = 0; i < kRoundSegments; ++i) {
      const float t = 2 * std::numbers::pi_v<float> * static_cast<float>(i) / kRoundSegments;
      const float r = kSpotRings[ring][0];
      m.vertices.push_back({{r * std::sin(t), 0, r * std::cos(t)}, up});
      m.alphas.push_back(kSpotRings[ring][1]);
    }
  // Turns a ring and a step round it into a vertex index, with the centre as vertex 0. The
  // remainder closes the ring: at(2, 24) is 1 + 24 + 0 = 25, the same vertex as at(2, 0).
  auto at = [](int ring, int i) {
    return ring == 0
               ? 0u
               : static_cast<uint32_t>(1 + (ring - 1) * kRoundSegments + (i % kRoundSegments));
  };
  for (int ring = 0; ring + 1 < rings; ++ring)
    for (int i = 0; i < kRoundSegments; ++i) {
      addTriangle(m, at(ring, i), at(ring + 1, i), at(ring + 1, i + 1), up);
      // Ring 0 is a single point, so a second triangle there would name the centre twice.
      if (ring > 0) addTriangle(m, at(ring, i), at(ring + 1, i + 1), at(ring, i + 1), up);
    }
  return m;
}

}  // namespace

MeshData buildPrimitive(MeshShape shape) {
  switch (shape) {
    case MeshShape::Box:
      return box();
    case MeshShape::Cylinder:
      return cylinder(kRoundSegments);
    case MeshShape::Sphere:
      return sphere(kRoundSegments, kSphereRings);
    case MeshShape::Plane:
      return plane();
    case MeshShape::Spot:
      return spot();
    case MeshShape::Triangles:
    case MeshShape::Model:
      break;
  }
  return {};
}

MeshData buildCoarsePrimitive(MeshShape shape) {
  switch (shape) {
    case MeshShape::Cylinder:
      return cylinder(kCoarseRoundSegments);
    case MeshShape::Sphere:
      return sphere(kCoarseRoundSegments, kCoarseSphereRings);
    default:
      return buildPrimitive(shape);
  }
}

MeshData buildTriangleMesh(const std::vector<Vec3>& positions, const std::vector<int>& indices) {
  MeshData m;
  m.vertices.reserve(indices.size());
  m.indices.reserve(indices.size());
  const size_t n = positions.size();
  // Adding to t avoids size() - 2, which would wrap round for a list shorter than two. With 7
  // indices t takes the values 0 and 3, and the seventh index is left over.
  for (size_t t = 0; t + 2 < indices.size(); t += 3) {
    int a = indices[t], b = indices[t + 1], c = indices[t + 2];
    if (a < 0 || b < 0 || c < 0 || static_cast<size_t>(a) >= n || static_cast<size_t>(b) >= n ||
        static_cast<size_t>(c) >= n)
      continue;
    Vec3 pa = positions[a], pb = positions[b], pc = positions[c];
    // Counter-clockwise seen from the front in a left-handed world: the front is -cross.
    Vec3 normal = unit(cross(pc - pa, pb - pa));
    // Taken from the vertices added so far and not from t, because skipped triangles add none: if
    // the first of two is dropped, the second starts at 0, not 3.
    uint32_t base = static_cast<uint32_t>(m.vertices.size());
    m.vertices.push_back({pa, normal});
    m.vertices.push_back({pb, normal});
    m.vertices.push_back({pc, normal});
    m.indices.insert(m.indices.end(), {base, base + 1, base + 2});
  }
  return m;
}

}  // namespace engine
