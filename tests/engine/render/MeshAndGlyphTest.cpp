// Geometry and text layout the GL renderer uploads, checked on the CPU: primitives are closed,
// wound counter-clockwise seen from outside (left-handed world) with outward normals, and have
// the sizes content relies on; glyph layout honours lines, alignment and unknown characters.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <utility>

#include "engine/render/GlyphAtlas.h"
#include "engine/render/MeshData.h"

namespace engine {
namespace {

struct PrimitiveCase {
  MeshShape shape;
  Vec3 extent;  // half size along each axis
  const char* name;
  MeshData (*build)(MeshShape) = buildPrimitive;
};

class PrimitiveTest : public ::testing::TestWithParam<PrimitiveCase> {};

TEST_P(PrimitiveTest, FacesPointOutwardAndFitTheContentSize) {
  const MeshData m = GetParam().build(GetParam().shape);
  ASSERT_FALSE(m.indices.empty());
  ASSERT_EQ(m.indices.size() % 3, 0u);
  Vec3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
  for (const MeshVertex& v : m.vertices) {
    lo = {std::min(lo.x, v.position.x), std::min(lo.y, v.position.y), std::min(lo.z, v.position.z)};
    hi = {std::max(hi.x, v.position.x), std::max(hi.y, v.position.y), std::max(hi.z, v.position.z)};
    EXPECT_NEAR(v.normal.magnitude(), 1.0f, 1e-4f);
  }
  const Vec3 e = GetParam().extent;
  EXPECT_NEAR(hi.x, e.x, 1e-4f);
  EXPECT_NEAR(-lo.x, e.x, 1e-4f);
  EXPECT_NEAR(hi.y, e.y, 1e-4f);
  EXPECT_NEAR(-lo.y, e.y, 1e-4f);
  EXPECT_NEAR(hi.z, e.z, 1e-4f);
  EXPECT_NEAR(-lo.z, e.z, 1e-4f);
  for (size_t t = 0; t < m.indices.size(); t += 3) {
    const Vec3 a = m.vertices[m.indices[t]].position, b = m.vertices[m.indices[t + 1]].position,
               c = m.vertices[m.indices[t + 2]].position;
    // Counter-clockwise seen from the front in a left-handed world: cross(b-a, c-a) points in.
    const Vec3 front = Vec3::cross(c - a, b - a);
    if (front.magnitude() < 1e-7f) continue;
    const Vec3 n = m.vertices[m.indices[t]].normal;
    EXPECT_GT(Vec3::dot(front, n), 0.0f) << "triangle " << t / 3 << " faces inward";
    const Vec3 centre = (a + b + c) / 3.0f;
    if (GetParam().shape != MeshShape::Plane && GetParam().shape != MeshShape::Spot) {
      EXPECT_GT(Vec3::dot(n, centre), 0.0f) << "normal of triangle " << t / 3 << " points in";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, PrimitiveTest,
    ::testing::Values(
        PrimitiveCase{MeshShape::Box, {0.5f, 0.5f, 0.5f}, "Box"},
        PrimitiveCase{MeshShape::Cylinder, {0.5f, 0.5f, 0.5f}, "Cylinder"},
        PrimitiveCase{MeshShape::Sphere, {0.5f, 0.5f, 0.5f}, "Sphere"},
        PrimitiveCase{MeshShape::Plane, {0.5f, 0.0f, 0.5f}, "Plane"},
        PrimitiveCase{MeshShape::Spot, {0.5f, 0.0f, 0.5f}, "Spot"},
        PrimitiveCase{
            MeshShape::Cylinder, {0.5f, 0.5f, 0.5f}, "CoarseCylinder", buildCoarsePrimitive},
        PrimitiveCase{MeshShape::Sphere, {0.5f, 0.5f, 0.5f}, "CoarseSphere", buildCoarsePrimitive}),
    [](const auto& info) { return std::string(info.param.name); });

// The renderer leaves out the faces of box, cylinder and sphere turned away from the eye, which
// is only right for closed surfaces: every edge (by position, across seams of split vertices)
// must be met once in each direction. The coarse copies drawn far away have fewer triangles.
TEST(ClosedPrimitiveTest, EveryEdgeIsSharedByTwoFacesWoundTheSameWay) {
  struct Case {
    MeshShape shape;
    bool coarse;
  };
  for (const Case c : {Case{MeshShape::Box, false}, Case{MeshShape::Cylinder, false},
                       Case{MeshShape::Sphere, false}, Case{MeshShape::Cylinder, true},
                       Case{MeshShape::Sphere, true}}) {
    SCOPED_TRACE(static_cast<int>(c.shape) * 10 + c.coarse);
    const MeshData m = c.coarse ? buildCoarsePrimitive(c.shape) : buildPrimitive(c.shape);
    if (c.coarse) {
      EXPECT_LE(m.indices.size() * 2, buildPrimitive(c.shape).indices.size())
          << "the coarse copy should have at most half the triangles";
    }
    auto key = [&](uint32_t v) {
      const Vec3 p = m.vertices[v].position;
      return std::array<long, 3>{std::lround(p.x * 1e4f), std::lround(p.y * 1e4f),
                                 std::lround(p.z * 1e4f)};
    };
    std::map<std::pair<std::array<long, 3>, std::array<long, 3>>, int> edges;
    for (size_t t = 0; t < m.indices.size(); t += 3)
      for (int e = 0; e < 3; ++e) {
        const auto a = key(m.indices[t + e]), b = key(m.indices[t + (e + 1) % 3]);
        if (a != b) ++edges[{a, b}];
      }
    int open = 0;
    for (const auto& [edge, count] : edges) {
      auto back = edges.find({edge.second, edge.first});
      if (back == edges.end() || back->second != count) ++open;
    }
    EXPECT_EQ(open, 0) << "edges met once only, or twice the same way";
  }
}

// The spot's opacity falls with the distance from its centre, from opaque to clear at the rim,
// and the same at every bearing, so that it reads round and leaves no edge.
TEST(SpotTest, FadesFromItsCentreToAClearRim) {
  const MeshData m = buildPrimitive(MeshShape::Spot);
  ASSERT_EQ(m.alphas.size(), m.vertices.size());
  std::vector<std::pair<float, float>> byRadius;
  for (size_t i = 0; i < m.vertices.size(); ++i) {
    const Vec3 p = m.vertices[i].position;
    byRadius.emplace_back(std::sqrt(p.x * p.x + p.z * p.z), m.alphas[i]);
  }
  std::sort(byRadius.begin(), byRadius.end());
  EXPECT_NEAR(byRadius.front().first, 0.0f, 1e-6f);
  EXPECT_EQ(byRadius.front().second, 1.0f);
  EXPECT_NEAR(byRadius.back().first, 0.5f, 1e-5f);
  EXPECT_EQ(byRadius.back().second, 0.0f);
  for (size_t i = 1; i < byRadius.size(); ++i) {
    const bool sameRing = byRadius[i].first - byRadius[i - 1].first < 1e-5f;
    if (sameRing)
      EXPECT_EQ(byRadius[i].second, byRadius[i - 1].second) << "a ring of two opacities";
    else
      EXPECT_LT(byRadius[i].second, byRadius[i - 1].second) << "no fall outwards";
  }
  // The primitives without a fade carry no opacities.
  EXPECT_TRUE(buildPrimitive(MeshShape::Plane).alphas.empty());
}

TEST(TriangleMeshTest, FrontNormalsFollowTheWindingAndBadTrianglesAreLeftOut) {
  // Seen from above (x to the right, z up the view), (0,0,0) (1,0,0) (0,0,1) runs
  // counter-clockwise.
  const std::vector<Vec3> p = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
  const MeshData up = buildTriangleMesh(p, {0, 1, 2, 0, 1, 7, 2});
  ASSERT_EQ(up.indices.size(), 3u);
  EXPECT_NEAR(up.vertices[0].normal.y, 1.0f, 1e-6f);
  const MeshData down = buildTriangleMesh(p, {0, 2, 1});
  EXPECT_NEAR(down.vertices[0].normal.y, -1.0f, 1e-6f);
}

class GlyphAtlasTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    if (!atlas_.load(defaultFontFile(), 32.0f, error)) GTEST_SKIP() << error;
  }
  static float right(const std::vector<GlyphQuad>& q, size_t from, size_t to) {
    float r = -1e9f;
    for (size_t i = from; i < to; ++i) r = std::max(r, q[i].max.x);
    return r;
  }
  GlyphAtlas atlas_;
};

TEST_F(GlyphAtlasTest, LinesStackDownwardAndAlignAcrossTheBlock) {
  std::vector<GlyphQuad> quads;
  const Vec2 size = atlas_.layout("WIDE LINE\nab", TextAlignment::Right, quads);
  ASSERT_EQ(quads.size(), 10u);  // spaces and newlines draw nothing
  EXPECT_FLOAT_EQ(size.y, 2.0f);
  EXPECT_NEAR(size.x, atlas_.lineWidth("WIDE LINE"), 1e-5f);
  for (size_t i = 0; i < 8; ++i) EXPECT_GT(quads[i].min.y, -1.05f) << "first line glyph " << i;
  for (size_t i = 8; i < 10; ++i) EXPECT_LT(quads[i].max.y, -0.9f) << "second line glyph " << i;
  // Right aligned: both lines end at the block's right edge (within a glyph's side bearing).
  EXPECT_NEAR(right(quads, 8, 10), right(quads, 0, 8), 0.1f);

  quads.clear();
  atlas_.layout("WIDE LINE\nab", TextAlignment::Center, quads);
  const float firstMid = (quads[0].min.x + right(quads, 0, 8)) / 2;
  const float secondMid = (quads[8].min.x + right(quads, 8, 10)) / 2;
  EXPECT_NEAR(firstMid, secondMid, 0.1f);
}

TEST_F(GlyphAtlasTest, UnknownAndBrokenCharactersShowAsQuestionMarks) {
  std::vector<GlyphQuad> question, odd;
  atlas_.layout("?", TextAlignment::Left, question);
  atlas_.layout("\xE2\x82\xAC", TextAlignment::Left, odd);  // the euro sign, outside Latin-1
  ASSERT_EQ(odd.size(), 1u);
  EXPECT_EQ(odd[0].uvMin, question[0].uvMin);
  odd.clear();
  atlas_.layout("\xC3", TextAlignment::Left, odd);  // a cut-off sequence at the end
  EXPECT_EQ(odd.size(), 1u);
  EXPECT_NEAR(atlas_.lineWidth("\xC3\xA9"), atlas_.lineWidth("e"), 0.05f) << "é is in the atlas";
}

TEST(GlyphAtlasLoad, MissingOrBrokenFontSaysWhichFile) {
  GlyphAtlas atlas;
  std::string error;
  EXPECT_FALSE(atlas.load("/nonexistent/font.ttf", 32, error));
  EXPECT_NE(error.find("/nonexistent/font.ttf"), std::string::npos);
  EXPECT_FALSE(atlas.loaded());
  error.clear();
  EXPECT_FALSE(atlas.load(std::string(GETAWAY_SOURCE_DIR) + "/CMakeLists.txt", 32, error));
  EXPECT_NE(error.find("CMakeLists.txt"), std::string::npos);
  std::vector<GlyphQuad> quads;
  EXPECT_EQ(atlas.layout("text", TextAlignment::Left, quads).x, 0.0f);
  EXPECT_TRUE(quads.empty());
}

}  // namespace
}  // namespace engine
