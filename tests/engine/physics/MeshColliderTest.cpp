// Mesh colliders for ground strips: casts give the strip's height and surface normal under
// the node's transform, bad index lists are reported and leave the collider empty, and boxes
// touch strips.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "PhysicsTestScene.h"
#include "engine/platform/Log.h"
#include "engine/scene/Scene.h"

namespace physics_test {
namespace {

using engine::MeshCollider;
using engine::RayHit;
using engine::SceneNode;
using engine::Vec3;

constexpr float kTol = 1e-3f;

// Two triangles 10 long along local x, 2 wide, rising 0.2 per unit of x.
const std::vector<Vec3> kSlope = {{0, 0, -1}, {10, 2, -1}, {10, 2, 1}, {0, 0, 1}};
const std::vector<int> kSlopeIndices = {0, 1, 2, 0, 2, 3};

struct StripCase {
  const char* name;
  Vec3 position;
  Vec3 euler;
  Vec3 scale;
  friend void PrintTo(const StripCase& c, std::ostream* os) { *os << c.name; }
};

class SlopedStrip : public PhysicsTest, public ::testing::WithParamInterface<StripCase> {};

TEST_P(SlopedStrip, CastGivesHeightAndNormal) {
  const StripCase& c = GetParam();
  SceneNode& strip = engine_->scene().createNode("Strip");
  strip.setLocalPosition(c.position);
  strip.setLocalEulerAngles(c.euler);
  strip.setLocalScale(c.scale);
  strip.setLayer(9);
  ASSERT_TRUE(strip.addComponent<MeshCollider>().setMesh(kSlope, kSlopeIndices));

  // Expected surface from the strip's own corners carried into the world.
  Vec3 v0 = strip.transformPoint(kSlope[0]);
  Vec3 v1 = strip.transformPoint(kSlope[1]);
  Vec3 v3 = strip.transformPoint(kSlope[3]);
  Vec3 normal = Vec3::cross(v3 - v0, v1 - v0).normalized();
  if (normal.y < 0) normal = -normal;

  for (float localX : {1.0f, 5.0f, 9.0f}) {
    Vec3 surface = strip.transformPoint({localX, 0.2f * localX, 0.3f});
    RayHit hit = castDown(surface.x, surface.z, 0x200);
    ASSERT_EQ(hit.node, &strip) << "at local x " << localX;
    EXPECT_NEAR(hit.point.y, surface.y, kTol) << "at local x " << localX;
    EXPECT_NEAR(hit.distance, 50 - surface.y, kTol);
    EXPECT_NEAR(hit.normal.x, normal.x, kTol);
    EXPECT_NEAR(hit.normal.y, normal.y, kTol);
    EXPECT_NEAR(hit.normal.z, normal.z, kTol);
  }
  // Beside the strip there is nothing.
  Vec3 beside = strip.transformPoint({5, 0, 3});
  EXPECT_FALSE(castDown(beside.x, beside.z));
}

INSTANTIATE_TEST_SUITE_P(
    Placements, SlopedStrip,
    ::testing::Values(StripCase{"as_built", {0, 0, 0}, {0, 0, 0}, {1, 1, 1}},
                      StripCase{"moved_and_stretched_up", {100, 3, 0}, {0, 0, 0}, {1, 2, 1}},
                      StripCase{"turned_and_scaled", {-20, 1, 7}, {0, 90, 0}, {2, 0.5f, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsTest, StripFromContentAndReplacedInCode) {
  loadScene(R"({"nodes": [{"name": "Strip", "layer": 9, "position": [0, 1, 0],
    "components": [{"type": "MeshCollider",
                    "vertices": [[0, 0, -1], [10, 2, -1], [10, 2, 1], [0, 0, 1]],
                    "indices": [0, 1, 2, 0, 2, 3]}]}]})");
  EXPECT_NEAR(castDown(5, 0).point.y, 2.0f, kTol);

  // A flat strip in its place is what the next cast sees, without a step in between.
  auto& mesh = *engine_->scene().find("Strip")->getComponent<MeshCollider>();
  mesh.setMesh({{0, 0, -1}, {10, 0, -1}, {10, 0, 1}, {0, 0, 1}}, {0, 1, 2, 0, 2, 3});
  EXPECT_NEAR(castDown(5, 0).point.y, 1.0f, kTol);
  EXPECT_NEAR(castDown(5, 0).normal.y, 1.0f, kTol);
}

TEST_F(PhysicsTest, GroundProbesFindTheNearestOfStripsAndBoxesAsBoxesComeAndGo) {
  // A ground strip on 9 and a bridge strip above it on 12; a crate on 12 comes and goes.
  const std::vector<Vec3> flat = {{0, 0, -1}, {10, 0, -1}, {10, 0, 1}, {0, 0, 1}};
  const std::vector<int> quad = {0, 1, 2, 0, 2, 3};
  SceneNode& ground = engine_->scene().createNode("Ground");
  ground.setLayer(9);
  ground.addComponent<MeshCollider>().setMesh(flat, quad);
  SceneNode& bridge = engine_->scene().createNode("Bridge");
  bridge.setLayer(12);
  bridge.setLocalPosition({0, 2, 0});
  bridge.addComponent<MeshCollider>().setMesh(flat, quad);
  SceneNode& crate = addBox("Crate", {.position = {5, 4, 0}, .layer = 12});
  constexpr uint32_t kGround = 0x1200;

  EXPECT_EQ(castDown(5, 0, kGround).node, &crate);
  EXPECT_EQ(castDown(8, 0, kGround).node, &bridge);
  crate.setActive(false);
  EXPECT_EQ(castDown(5, 0, kGround).node, &bridge) << "no box on the probed layers now";
  EXPECT_NEAR(castDown(5, 0, kGround).point.y, 2.0f, kTol);
  EXPECT_EQ(castDown(5, 0, 0x200).node, &ground);
  bridge.setActive(false);
  EXPECT_EQ(castDown(5, 0, kGround).node, &ground);
  crate.setActive(true);
  crate.setLayer(9);
  EXPECT_EQ(castDown(5, 0, 0x200).node, &crate) << "a box moved onto the ground's layer";
  crate.setLayer(3);
  EXPECT_EQ(castDown(5, 0, kGround).node, &ground);
  EXPECT_FALSE(castDown(20, 0, kGround));
}

// Strips with the same triangles (the copies of one patch) are each where their own node puts
// them, whichever of them is changed or goes; a strip one vertex apart is a strip of its own.
TEST_F(PhysicsTest, StripsWithTheSameTrianglesStayEachTheirOwn) {
  std::vector<SceneNode*> strips;
  for (int i = 0; i < 3; ++i) {
    SceneNode& s = engine_->scene().createNode("Copy" + std::to_string(i));
    s.setLocalPosition({20.0f * i, static_cast<float>(i), 0});
    ASSERT_TRUE(s.addComponent<MeshCollider>().setMesh(kSlope, kSlopeIndices));
    strips.push_back(&s);
  }
  std::vector<Vec3> bent = kSlope;
  bent[1].y = 4;  // rises twice as fast
  SceneNode& other = engine_->scene().createNode("Other");
  other.setLocalPosition({60, 0, 0});
  ASSERT_TRUE(other.addComponent<MeshCollider>().setMesh(bent, kSlopeIndices));

  const auto heightAt = [&](float x) { return castDown(x, 0).point.y; };
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(heightAt(20.0f * i + 5), i + 1.0f, kTol) << i;
  EXPECT_NEAR(heightAt(65), 1.0f, 0.05f) << "the bent strip's own triangles";

  // The first copy made goes, the second is flattened: the third still answers as before.
  engine_->scene().destroy(*strips[0]);
  step();
  strips[1]->getComponent<MeshCollider>()->setMesh({{0, 0, -1}, {10, 0, -1}, {10, 0, 1}, {0, 0, 1}},
                                                   kSlopeIndices);
  EXPECT_FALSE(castDown(5, 0));
  EXPECT_NEAR(heightAt(25), 1.0f, kTol);
  EXPECT_NEAR(heightAt(45), 3.0f, kTol);
  // A strip made later with the same triangles again.
  SceneNode& late = engine_->scene().createNode("Late");
  late.setLocalPosition({-20, 5, 0});
  ASSERT_TRUE(late.addComponent<MeshCollider>().setMesh(kSlope, kSlopeIndices));
  EXPECT_NEAR(heightAt(-15), 6.0f, kTol);
}

TEST_F(PhysicsTest, BoxOnAStripTouchesIt) {
  SceneNode& strip = engine_->scene().createNode("Strip");
  strip.addComponent<MeshCollider>().setMesh(kSlope, kSlopeIndices);
  strip.addComponent<ContactRecorder>();
  addBox("Above", {.position = {5, 2, 0}, .size = {0.5f, 0.5f, 0.5f}});
  addBox("Resting", {.position = {5, 1.2f, 0}, .size = {0.5f, 0.5f, 0.5f}});
  steps(2);
  EXPECT_EQ(ContactRecorder::log(), std::vector<std::string>{"Strip+Resting"});
}

struct BadMeshCase {
  const char* name;
  const char* indices;
  const char* message;
  friend void PrintTo(const BadMeshCase& c, std::ostream* os) { *os << c.name; }
};

class BadMesh : public PhysicsTest, public ::testing::WithParamInterface<BadMeshCase> {};

TEST_P(BadMesh, IsReportedAndLeavesTheColliderEmpty) {
  const BadMeshCase& c = GetParam();
  engine::CaptureLog log;
  loadScene(std::string(R"({"nodes": [{"name": "Track", "children": [{"name": "Strip",
    "components": [{"type": "MeshCollider",
                    "vertices": [[0, 0, -1], [10, 0, -1], [10, 0, 1], [0, 0, 1]],
                    "indices": )") +
            c.indices + "}]}]}]}");
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_TRUE(log.contains("MeshCollider on 'Track/Strip'")) << log.lines()[0];
  EXPECT_TRUE(log.contains(c.message)) << log.lines()[0];
  steps(2);
  EXPECT_FALSE(castDown(5, 0));
  EXPECT_EQ(world_.collidersInWorld(), 0u);

  // The same list handed over in code is refused the same way, and a good one is taken.
  auto& mesh = *engine_->scene().findPath("Track/Strip")->getComponent<MeshCollider>();
  log.clear();
  EXPECT_TRUE(mesh.setMesh(mesh.vertices, kSlopeIndices));
  EXPECT_TRUE(castDown(5, 0));
  EXPECT_TRUE(log.lines().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Lists, BadMesh,
    ::testing::Values(BadMeshCase{"index_past_the_end", "[0, 1, 2, 0, 2, 4]",
                                  "index 4 at position 5 is out of range for 4 vertices"},
                      BadMeshCase{"negative_index", "[0, -1, 2]",
                                  "index -1 at position 1 is out of range"},
                      BadMeshCase{"not_whole_triangles", "[0, 1, 2, 3]",
                                  "4 indices is not a whole number of triangles"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsTest, BadMeshInCodeEmptiesAWorkingCollider) {
  SceneNode& strip = engine_->scene().createNode("Strip");
  auto& mesh = strip.addComponent<MeshCollider>();
  ASSERT_TRUE(mesh.setMesh(kSlope, kSlopeIndices));
  ASSERT_TRUE(castDown(5, 0));
  engine::CaptureLog log;
  EXPECT_FALSE(mesh.setMesh(kSlope, {0, 1, 9}));
  EXPECT_TRUE(log.contains("index 9 at position 2 is out of range for 4 vertices"));
  EXPECT_FALSE(castDown(5, 0));
  step();
  EXPECT_FALSE(castDown(5, 0));
}

}  // namespace
}  // namespace physics_test
