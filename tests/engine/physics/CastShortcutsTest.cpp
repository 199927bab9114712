// Casts that skip the broadphase, and the strips a segment cannot reach, answer as the
// broadphase walk does: the same node, and the same bits of point, normal and distance (on a
// strip's bounding faces, as the route that tries every strip does). Ground
// strips laid end to end like a track (near the origin and far along it, turned and scaled,
// copies sharing triangles), probed straight down, along and across, at strip joins and ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "PhysicsTestScene.h"
#include "engine/scene/Scene.h"

namespace physics_test {
namespace {

using engine::MeshCollider;
using Route = engine::PhysicsWorld::CastRoute;
using engine::RayHit;
using engine::SceneNode;
using engine::Vec3;

constexpr int kStripLayer = 9;
constexpr int kBridgeLayer = 12;
constexpr uint32_t kStripMask = 1u << kStripLayer;
constexpr uint32_t kBothMasks = kStripMask | (1u << kBridgeLayer);
constexpr float kStripLength = 40.0f;

bool sameBits(float a, float b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

bool sameBits(Vec3 a, Vec3 b) {
  return sameBits(a.x, b.x) && sameBits(a.y, b.y) && sameBits(a.z, b.z);
}

// A bumpy strip kStripLength long along local x and 12 wide, in cells of 4 by 4.
void bumpyStrip(std::mt19937& random, std::vector<Vec3>& vertices, std::vector<int>& indices) {
  std::uniform_real_distribution<float> bump(-0.5f, 0.5f);
  constexpr int kAlong = 11;
  constexpr int kAcross = 4;
  for (int i = 0; i < kAlong; ++i)
    for (int j = 0; j < kAcross; ++j)
      vertices.push_back({i * 4.0f, bump(random), -6.0f + j * 4.0f});
  for (int i = 0; i + 1 < kAlong; ++i)
    for (int j = 0; j + 1 < kAcross; ++j) {
      const int a = i * kAcross + j;
      indices.insert(indices.end(), {a, a + kAcross, a + kAcross + 1, a, a + kAcross + 1, a + 1});
    }
}

struct TrackCase {
  const char* name;
  float startX;  // where the first strip begins
  Vec3 euler;    // every strip's turn
  Vec3 scale;    // every strip's scale
  friend void PrintTo(const TrackCase& c, std::ostream* os) { *os << c.name; }
};

class CastShortcuts : public PhysicsTest, public ::testing::WithParamInterface<TrackCase> {
 protected:
  // Strips end to end from startX, every other one a copy of the first; one bridge strip on
  // its own layer above the third.
  void layTrack(const TrackCase& c, std::mt19937& random) {
    std::vector<Vec3> shared;
    std::vector<int> sharedIndices;
    bumpyStrip(random, shared, sharedIndices);
    for (int k = 0; k < 6; ++k) {
      SceneNode& strip = engine_->scene().createNode("Strip" + std::to_string(k));
      strip.setLayer(kStripLayer);
      strip.setLocalPosition({c.startX + k * kStripLength * c.scale.x, 0, 0});
      strip.setLocalEulerAngles(c.euler);
      strip.setLocalScale(c.scale);
      std::vector<Vec3> own;
      std::vector<int> ownIndices;
      bumpyStrip(random, own, ownIndices);
      ASSERT_TRUE(strip.addComponent<MeshCollider>().setMesh(k % 2 ? own : shared,
                                                             k % 2 ? ownIndices : sharedIndices));
    }
    SceneNode& bridge = engine_->scene().createNode("Bridge");
    bridge.setLayer(kBridgeLayer);
    bridge.setLocalPosition({c.startX + 2 * kStripLength * c.scale.x, 3, 0});
    bridge.setLocalEulerAngles(c.euler);
    bridge.setLocalScale({c.scale.x * 0.5f, c.scale.y, c.scale.z * 0.5f});
    ASSERT_TRUE(bridge.addComponent<MeshCollider>().setMesh(shared, sharedIndices));
    step();
  }

  RayHit cast(Vec3 from, Vec3 to, uint32_t mask, Route route) {
    world_.setCastRoute(route);
    RayHit hit;
    world_.lineCast(from, to, hit, mask);
    world_.setCastRoute(Route::Shortest);
    return hit;
  }

  // Casts the segment by the shortest route and by `reference`, and expects the same bits.
  void compare(Vec3 from, Vec3 to, uint32_t mask, Route reference, const char* kind) {
    const RayHit fast = cast(from, to, mask, Route::Shortest);
    const RayHit slow = cast(from, to, mask, reference);
    hits_ += slow.node ? 1 : 0;
    const bool same = fast.node == slow.node && sameBits(fast.point, slow.point) &&
                      sameBits(fast.normal, slow.normal) && sameBits(fast.distance, slow.distance);
    EXPECT_TRUE(same) << kind << " from (" << from.x << ", " << from.y << ", " << from.z << ") to ("
                      << to.x << ", " << to.y << ", " << to.z << ") mask " << mask << ": shortest "
                      << (fast.node ? fast.node->name() : "miss") << " at y " << fast.point.y
                      << ", other " << (slow.node ? slow.node->name() : "miss") << " at y "
                      << slow.point.y;
  }

  int hits_ = 0;
};

TEST_P(CastShortcuts, AnswerAsTheBroadphaseWalkDoes) {
  const TrackCase& c = GetParam();
  std::mt19937 random(1234);
  layTrack(c, random);
  const float end = c.startX + 6 * kStripLength * c.scale.x;
  std::uniform_real_distribution<float> along(std::min(c.startX, end) - 20.0f,
                                              std::max(c.startX, end) + 20.0f);
  std::uniform_real_distribution<float> across(-10.0f, 10.0f);
  std::uniform_real_distribution<float> height(-3.0f, 8.0f);
  const uint32_t masks[] = {kStripMask, kBothMasks, 1u << kBridgeLayer};

  for (int n = 0; n < 600; ++n) {
    const uint32_t mask = masks[n % 3];
    const float x = along(random);
    const float z = across(random);
    compare({x, 20, z}, {x, -100, z}, mask, Route::Broadphase, "probe down");
    compare({x, height(random), z}, {along(random), height(random), across(random)}, mask,
            Route::Broadphase, "slanted");
    compare({x, 0.2f, -20}, {x, 0.2f, 20}, mask, Route::Broadphase, "across");
  }
  EXPECT_GT(hits_, 400) << "the casts must mostly hit for the comparison to mean anything";
  // Straight down onto the joins of strips and their side edges, which lie on the strips'
  // bounding faces, and just short of the surface (the segment ends before the strip).
  for (int k = 0; k <= 6; ++k) {
    const float x = c.startX + k * kStripLength * c.scale.x;
    for (float z : {-6.0f * c.scale.z, 0.0f, 6.0f * c.scale.z, 2.0f}) {
      compare({x, 20, z}, {x, -100, z}, kBothMasks, Route::EveryStrip, "onto a join");
      compare({x + 1e-3f, 20, z}, {x + 1e-3f, -100, z}, kStripMask, Route::EveryStrip,
              "beside a join");
      compare({x + 2.0f, 20, z}, {x + 2.0f, 0.6f, z}, kStripMask, Route::EveryStrip,
              "short of the surface");
      compare({x + 2.0f, 0.6f, z}, {x + 2.0f, -0.6f, z}, kStripMask, Route::EveryStrip,
              "through the surface");
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Tracks, CastShortcuts,
    ::testing::Values(TrackCase{"at_the_origin", 0.0f, {0, 0, 0}, {1, 1, 1}},
                      TrackCase{"far_along", 60000.0f, {0, 0, 0}, {1, 1, 1}},
                      TrackCase{"stretched", -500.0f, {0, 0, 0}, {2.5f, 3.0f, 0.5f}},
                      TrackCase{"turned_and_tilted", 200.0f, {4, 0, 3}, {1, 1, 1}},
                      TrackCase{"mirrored", 1000.0f, {0, 0, 0}, {-1, 1, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace physics_test
