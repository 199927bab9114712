// The path maths without a scene: spline ends and extension, headings with 57.3 degrees per
// radian, the name sort, guide points and the arc-length resampling of the bake.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/scene/SceneNode.h"
#include "game/track/PathMath.h"

namespace {

using engine::Vec2;
using engine::Vec3;
namespace path = game::path;

// Points on the parabola z = x² at x = 0, 1, 2, ...: a uniform Catmull-Rom spline through
// them is that parabola exactly (its tangents (c - a) / 2 are the parabola's own), so the
// curve at parameter t lies at x = 1 + t·n, also on the extension past the last point.
std::vector<Vec3> parabola(int count) {
  std::vector<Vec3> pts;
  for (int j = 0; j < count; ++j) {
    const float x = static_cast<float>(j);
    pts.push_back({x, 0.0f, x * x});
  }
  return pts;
}

void expectNear(Vec3 actual, Vec3 expected, float tolerance) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

struct InterpCase {
  const char* name;
  float t;
  float x;  // where on the parabola the curve is
};

class InterpOnParabola : public ::testing::TestWithParam<InterpCase> {};

TEST_P(InterpOnParabola, FollowsTheCurveThroughItsEndsAndBeyond) {
  const auto pts = parabola(53);  // 50 sections, like a baked record
  const InterpCase& c = GetParam();
  const Vec3 p = path::Interp(pts, c.t);
  EXPECT_NEAR(p.x, c.x, 1e-3f);
  EXPECT_NEAR(p.z, c.x * c.x, 2e-3f * c.x * c.x + 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Path, InterpOnParabola,
                         ::testing::Values(InterpCase{"StartIsTheFirstRealPoint", 0.0f, 1.0f},
                                           InterpCase{"EndIsTheLastRealPoint", 1.0f, 51.0f},
                                           InterpCase{"Midway", 0.5f, 26.0f},
                                           // u = 1 + 0.1·50 = 6 on the last section's cubic.
                                           InterpCase{"ExtensionAtOnePointOne", 1.1f, 56.0f},
                                           InterpCase{"ClampedAtTwo", 2.0f, 101.0f},
                                           InterpCase{"AboveTwoIsTwo", 7.5f, 101.0f},
                                           InterpCase{"BelowZeroIsZero", -0.3f, 1.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Interp, TooFewPointsAnswerWithoutReadingPastTheTable) {
  const std::vector<Vec3> three = {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}};
  expectNear(path::Interp(three, 0.7f), {2, 0, 0}, 0.0f);
  expectNear(path::Interp(std::vector<Vec3>{{4, 0, 0}}, 0.7f), {4, 0, 0}, 0.0f);
  expectNear(path::Interp(std::vector<Vec3>{}, 0.7f), {0, 0, 0}, 0.0f);
}

struct HeadingCase {
  const char* name;
  Vec3 direction;
  float positive;  // PosAngleofVector
  float signedDegrees;
};

class Heading : public ::testing::TestWithParam<HeadingCase> {};

TEST_P(Heading, UsesFiftySevenPointThreeDegreesPerRadian) {
  const HeadingCase& c = GetParam();
  EXPECT_NEAR(path::PosAngleofVector(c.direction), c.positive, 1e-3f);
  EXPECT_NEAR(path::signedHeading(c.direction), c.signedDegrees, 1e-3f);
}

// pi/4, pi/2 and pi radians are 45.0033, 90.0066 and 180.0133 "degrees" at 57.3 per radian.
INSTANTIATE_TEST_SUITE_P(
    Path, Heading,
    ::testing::Values(HeadingCase{"AlongX", {5, 0, 0}, 0.0f, 0.0f},
                      HeadingCase{"Diagonal", {1, 7, 1}, 45.00332f, 45.00332f},
                      HeadingCase{"TowardPlusZ", {0, 0, 2}, 90.00663f, 90.00663f},
                      HeadingCase{"TowardMinusZ", {0, 0, -2}, 269.99337f, -90.00663f},
                      // Just past pi by the factor, so it comes back as a negative heading.
                      HeadingCase{"BackAlongX", {-1, 0, 0}, 180.01327f, -179.98673f},
                      HeadingCase{"BackAndRight", {-1, 0, -1}, 224.99004f, -135.00996f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Heading, RotateAlongZAxisTurnsCounterClockwiseWithTheSameFactor) {
  const Vec2 turned = path::rotateAlongZAxis({2, 0}, 90.0f);
  EXPECT_NEAR(turned.x, 2.0f * std::cos(90.0f / 57.3f), 1e-6f);
  EXPECT_NEAR(turned.x, 0.000231f, 2e-6f);  // not quite 0: 90 / 57.3 is short of pi / 2
  EXPECT_NEAR(turned.y, 2.0f, 1e-6f);
}

// Nodes that stand alone, for the sort.
struct Named {
  std::vector<std::unique_ptr<engine::SceneNode>> owned;
  std::vector<engine::SceneNode*> table;
  explicit Named(std::initializer_list<const char*> names) {
    for (const char* n : names) {
      owned.push_back(std::make_unique<engine::SceneNode>(n));
      table.push_back(owned.back().get());
    }
  }
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (auto* n : table) out.push_back(n->name());
    return out;
  }
};

TEST(SortCPsbyName, ComparesNamesAsText) {
  Named cps{"CP_2", "CP_10", "CP_1", "CP_9"};
  path::SortCPsbyName(cps.table, 0, 4);
  EXPECT_EQ(cps.names(), (std::vector<std::string>{"CP_1", "CP_10", "CP_2", "CP_9"}));
}

TEST(SortCPsbyName, SortsOnlyTheGivenRange) {
  Named cps{"CP_05", "CP_04", "CP_03", "CP_02", "CP_01"};
  path::SortCPsbyName(cps.table, 1, 4);
  EXPECT_EQ(cps.names(), (std::vector<std::string>{"CP_05", "CP_02", "CP_03", "CP_04", "CP_01"}));
}

TEST(SortCPsbyName, ADuplicateNameTakesBothSlotsWithTheFirstNode) {
  Named cps{"CP_02", "CP_01", "CP_02"};
  engine::SceneNode* first = cps.table[0];
  engine::SceneNode* second = cps.table[2];
  path::SortCPsbyName(cps.table, 0, 3);
  EXPECT_EQ(cps.table[1], first);
  EXPECT_EQ(cps.table[2], first);
  EXPECT_NE(cps.table[0], second);
  EXPECT_NE(cps.table[1], second);
}

TEST(PathControlPointGenerator, ReflectsTheNeighboursAtAnOpenPath) {
  const std::vector<Vec3> cps = {{0, 0, 0}, {100, 0, 20}, {300, 0, 0}};
  const auto pts = path::PathControlPointGenerator(cps);
  ASSERT_EQ(pts.size(), 5u);
  expectNear(pts[0], {-100, 0, -20}, 0.0f);
  expectNear(pts[1], cps[0], 0.0f);
  expectNear(pts[3], cps[2], 0.0f);
  expectNear(pts[4], {500, 0, -20}, 0.0f);
}

TEST(PathControlPointGenerator, TakesTheGuidesAcrossTheSeamOfAClosedLoop) {
  for (float gap : {0.0f, 0.000005f}) {
    const std::vector<Vec3> loop = {
        {0, 0, 0}, {100, 0, 0}, {100, 0, 100}, {0, 0, 100}, {gap, 0, 0}};
    const auto pts = path::PathControlPointGenerator(loop);
    ASSERT_EQ(pts.size(), 7u);
    SCOPED_TRACE(gap);
    expectNear(pts[0], loop[3], 0.0f);
    expectNear(pts[6], loop[1], 0.0f);
  }
  // 0.0001 apart is no longer a loop.
  const std::vector<Vec3> open = {{0, 0, 0}, {100, 0, 0}, {100, 0, 100}, {0.0001f, 0, 0}};
  const auto pts = path::PathControlPointGenerator(open);
  expectNear(pts[0], {-100, 0, 0}, 1e-4f);
}

TEST(ParameterizeCPs, SpacesAStraightLineEvenlyAndEndsOnTheLastControlPoint) {
  const auto guided = path::PathControlPointGenerator(std::vector<Vec3>{{0, 0, 0}, {3000, 0, 0}});
  const auto pts = path::ParameterizeCPs(guided);
  ASSERT_EQ(pts.size(), 53u);
  expectNear(pts[1], {0, 0, 0}, 0.0f);
  expectNear(pts[51], {3000, 0, 0}, 0.0f);
  for (int i = 1; i <= 50; ++i) EXPECT_NEAR(pts[i + 1].x - pts[i].x, 60.0f, 0.5f) << i;
  EXPECT_NEAR(pts[0].x, -(pts[2].x - pts[1].x), 1e-3f);
  EXPECT_NEAR(pts[52].x, 3000.0f + (3000.0f - pts[50].x), 1e-3f);
  EXPECT_NEAR(path::PathLength(pts), 3000.0f, 0.5f);
}

TEST(ParameterizeCPs, SpacingIsTheLengthOfTheGuidedControlPointsOverFifty) {
  const auto guided =
      path::PathControlPointGenerator(std::vector<Vec3>{{0, 0, 0}, {100, 0, 150}, {200, 0, 0}});
  const float spacing = path::PathLength(guided) / 50.0f;
  const auto pts = path::ParameterizeCPs(guided);
  ASSERT_EQ(pts.size(), 53u);
  // Chords of a gentle bend: within 1 %, where a spacing of total / 51 would be 2 % off.
  for (int i = 1; i < 50; ++i)
    EXPECT_NEAR(Vec3::distance(pts[i], pts[i + 1]), spacing, 0.01f * spacing) << i;
  expectNear(pts[51], {200, 0, 0}, 0.0f);
}

TEST(ParameterizeCPs, ControlPointsAllInOnePlaceGiveAPointNotAnOverrun) {
  // The spacing is 0, so every one of the million samples claims a slot: all but 50 are
  // dropped instead of written past the table.
  const Vec3 p{5, 0, 7};
  const auto pts = path::ParameterizeCPs(path::PathControlPointGenerator(std::vector<Vec3>{p, p}));
  ASSERT_EQ(pts.size(), 53u);
  for (const Vec3& q : pts) expectNear(q, p, 0.0f);
}

TEST(PathLength, SumsTwentyStraightPiecesPerPoint) {
  // Four points make one section; 80 pieces along a line of 30 measure 30.
  EXPECT_NEAR(path::PathLength(std::vector<Vec3>{{-10, 0, 0}, {0, 0, 0}, {30, 0, 0}, {40, 0, 0}}),
              30.0f, 1e-3f);
  // The chord sum of a quarter bend lies below its arc and above the straight line.
  const auto bend = path::PathControlPointGenerator(
      std::vector<Vec3>{{0, 0, 0}, {70.71f, 0, 29.29f}, {100, 0, 100}});
  const float length = path::PathLength(bend);
  EXPECT_GT(length, 141.42f);
  EXPECT_LT(length, 160.0f);
  EXPECT_EQ(path::PathLength(std::vector<Vec3>{}), 0.0f);
}

}  // namespace
