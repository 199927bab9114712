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

// Casts a segment by two routes and expects the same answer in every bit.
class RouteComparison : public PhysicsTest {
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

class CastShortcuts : public RouteComparison, public ::testing::WithParamInterface<TrackCase> {};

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

// The yes/no cast stops at the first triangle it hits, and tries first those near the one the
// last cast hit; it must answer as the closest-hit cast does whatever the strips' turn, scale
// and place, along the strips (each probe near the last, as the pilot's are), across their
// joins and edges, slanted, and just short of the surface.
TEST_P(CastShortcuts, YesOrNoAsTheClosestHitCastAnswers) {
  const TrackCase& c = GetParam();
  std::mt19937 random(99);
  layTrack(c, random);
  const float end = c.startX + 6 * kStripLength * c.scale.x;
  const float lo = std::min(c.startX, end) - 20.0f, hi = std::max(c.startX, end) + 20.0f;
  std::uniform_real_distribution<float> along(lo, hi);
  std::uniform_real_distribution<float> across(-10.0f, 10.0f);
  std::uniform_real_distribution<float> height(-3.0f, 8.0f);
  const uint32_t masks[] = {kStripMask, kBothMasks, 1u << kBridgeLayer};
  int hits = 0, misses = 0, differences = 0;
  auto compare = [&](Vec3 from, Vec3 to, uint32_t mask, const char* kind) {
    RayHit hit;
    const bool closest = world_.lineCast(from, to, hit, mask);
    const bool any = world_.lineHits(from, to, mask);
    (closest ? hits : misses) += 1;
    if (any != closest && differences++ < 5)
      ADD_FAILURE() << kind << " from (" << from.x << ", " << from.y << ", " << from.z << ") to ("
                    << to.x << ", " << to.y << ", " << to.z << ") mask " << mask << ": closest "
                    << (closest ? "hit" : "missed");
  };
  for (int n = 0; n < 300; ++n) {
    const uint32_t mask = masks[n % 3];
    const float z = across(random);
    // A lane's worth of probes down, a few units apart.
    for (float x = along(random), k = 0; k < 8; ++k, x += 3.7f)
      compare({x, 20, z}, {x, -100, z}, mask, "probe down");
    const float x = along(random);
    compare({x, height(random), z}, {along(random), height(random), across(random)}, mask,
            "slanted");
    compare({x, 20, z}, {x, 0.6f * c.scale.y, z}, mask, "short of the surface");
  }
  for (int k = 0; k <= 6; ++k) {
    const float x = c.startX + k * kStripLength * c.scale.x;
    for (float z : {-6.0f * c.scale.z, 0.0f, 6.0f * c.scale.z, 2.0f})
      for (float dx : {0.0f, 1e-3f, -1e-3f})
        compare({x + dx, 20, z}, {x + dx, -100, z}, kBothMasks, "onto a join");
  }
  EXPECT_EQ(differences, 0);
  EXPECT_GT(hits, 500) << "too few hits for the comparison to mean anything";
  EXPECT_GT(misses, 300) << "too few misses for the comparison to mean anything";
}

INSTANTIATE_TEST_SUITE_P(
    Tracks, CastShortcuts,
    ::testing::Values(TrackCase{"at_the_origin", 0.0f, {0, 0, 0}, {1, 1, 1}},
                      TrackCase{"far_along", 60000.0f, {0, 0, 0}, {1, 1, 1}},
                      TrackCase{"stretched", -500.0f, {0, 0, 0}, {2.5f, 3.0f, 0.5f}},
                      TrackCase{"turned_and_tilted", 200.0f, {4, 0, 3}, {1, 1, 1}},
                      TrackCase{"mirrored", 1000.0f, {0, 0, 0}, {-1, 1, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

// Obstacles along a track: boxes on two layers, turned and scaled, some side by side with
// faces in one plane (casts that tie between two of them), some moving every step (the
// broadphase keeps moving boxes in looser bounds), some switched off, moved to another layer or
// destroyed as the steps go on. A ground strip shares the world, so casts whose layers hold it
// take the walk.
struct ObstacleCase {
  const char* name;
  float startX;
  uint32_t seed;
  friend void PrintTo(const ObstacleCase& c, std::ostream* os) { *os << c.name; }
};

class CastShortcutsAmongBoxes : public RouteComparison,
                                public ::testing::WithParamInterface<ObstacleCase> {};

TEST_P(CastShortcutsAmongBoxes, AnswerAsTheBroadphaseWalkDoes) {
  const ObstacleCase& c = GetParam();
  std::mt19937 random(c.seed);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  constexpr int kObstacleLayer = 10;
  constexpr float kLane = 8.0f;
  std::vector<SceneNode*> boxes;
  for (int i = 0; i < 120; ++i) {
    const float x = c.startX + i * 6.0f;
    const float lane = kLane * static_cast<float>(static_cast<int>(unit(random) * 3.0f) - 1);
    Box box{.position = {x, 2.0f + unit(random) * 4.0f, lane},
            .size = {1.0f + unit(random) * 4.0f, 1.0f + unit(random) * 3.0f,
                     2.0f + unit(random) * 6.0f},
            .layer = i % 5 == 0 ? 0 : kObstacleLayer};
    const bool twinned = i % 4 == 1;
    if (i % 7 == 0 && !twinned) box.euler = {0, unit(random) * 90.0f, 0};
    if (i % 11 == 0 && !twinned) box.scale = {1.5f, 0.5f, 2.0f};
    SceneNode& n = addBox("Box" + std::to_string(i), box);
    if (i % 9 == 0) n.addComponent<Mover>().velocity = {unit(random) * 30.0f - 15.0f, 0, 0};
    boxes.push_back(&n);
    if (twinned) {
      // A twin beside it, on one side or the other, with its front face in the same plane.
      Box twin = box;
      twin.position.z += i % 8 == 1 ? box.size.z : -box.size.z;
      boxes.push_back(&addBox("Twin" + std::to_string(i), twin));
    }
  }
  SceneNode& strip = engine_->scene().createNode("Strip");
  strip.setLayer(kStripLayer);
  strip.setLocalPosition({c.startX, 0, 0});
  std::vector<Vec3> vertices;
  std::vector<int> indices;
  bumpyStrip(random, vertices, indices);
  ASSERT_TRUE(strip.addComponent<MeshCollider>().setMesh(vertices, indices));

  const uint32_t obstacles = 1u << kObstacleLayer;
  const uint32_t masks[] = {obstacles, obstacles | 1u, 1u, obstacles | kStripMask};
  const float length = 120 * 6.0f;
  for (int round = 0; round < 12; ++round) {
    steps(1 + round % 3);
    for (int n = 0; n < 150; ++n) {
      const uint32_t mask = masks[n % 4];
      const float x = c.startX - 10.0f + unit(random) * (length + 20.0f);
      const float lane = kLane * static_cast<float>(n % 3 - 1);
      const float y = 1.0f + unit(random) * 6.0f;
      compare({x, y, lane}, {x + 50.0f, y, lane}, mask, Route::Broadphase, "along a lane");
      compare({x, 5.0f, lane + unit(random) * 10.0f - 5.0f},
              {x + unit(random) * 60.0f - 10.0f, unit(random) * 10.0f, lane}, mask,
              Route::Broadphase, "slanted");
      compare({x, 20.0f, lane}, {x, -5.0f, lane}, mask, Route::Broadphase, "down");
    }
    // Along and onto the faces of the boxes where they are now, from inside, from their faces.
    for (SceneNode* b : boxes) {
      if (!b->activeInHierarchy()) continue;
      const Vec3 p = b->position();
      const Vec3 half = b->getComponent<engine::BoxCollider>()->size * 0.5f;
      compare({p.x - 30.0f, p.y, p.z + half.z}, {p.x + 30.0f, p.y, p.z + half.z}, obstacles | 1u,
              Route::Broadphase, "along a face");
      compare({p.x - half.x, p.y, p.z}, {p.x + 30.0f, p.y, p.z}, obstacles | 1u, Route::Broadphase,
              "from a face");
      compare(p, {p.x + 30.0f, p.y + 1.0f, p.z}, obstacles | 1u, Route::Broadphase, "from inside");
    }
    // Changes the index must follow.
    SceneNode& changed = *boxes[static_cast<size_t>(round * 7) % boxes.size()];
    switch (round % 4) {
      case 0:
        changed.setActive(!changed.activeSelf());
        break;
      case 1:
        changed.setLayer(changed.layer() == 0 ? kObstacleLayer : 0);
        break;
      case 2:
        changed.setPosition(changed.position() + Vec3(unit(random) * 200.0f - 100.0f, 0, 0));
        break;
      default:
        engine_->scene().destroy(changed);
        boxes.erase(boxes.begin() +
                    static_cast<long>(static_cast<size_t>(round * 7) % boxes.size()));
        break;
    }
  }
  EXPECT_GT(hits_, 2000) << "the casts must mostly hit for the comparison to mean anything";
}

INSTANTIATE_TEST_SUITE_P(Tracks, CastShortcutsAmongBoxes,
                         ::testing::Values(ObstacleCase{"at_the_origin", 0.0f, 7},
                                           ObstacleCase{"far_along", 50000.0f, 8},
                                           ObstacleCase{"behind_the_origin", -2000.0f, 9}),
                         [](const auto& info) { return std::string(info.param.name); });

// Boxes in the same place, and boxes side by side cast along the face they share: the two
// are hit at the same fraction, and which is reported is the walk's choice.
TEST_F(RouteComparison, TiesAreSettledAsTheWalkSettlesThem) {
  constexpr uint32_t kObstacles = 1u << 10;
  for (int k = 0; k < 24; ++k) {
    const float x = 10.0f * static_cast<float>(k);
    const Vec3 first{x, 0, 0};
    const Vec3 second = k % 2 ? first : Vec3{x, 0, 2};  // the same place, or beside it
    const bool swapped = k % 4 >= 2;
    SceneNode& a = addBox(std::string(1, 'A').append(std::to_string(k)),
                          {.position = swapped ? second : first, .size = {2, 2, 2}, .layer = 10});
    addBox(std::string(1, 'B').append(std::to_string(k)),
           {.position = swapped ? first : second, .size = {2, 2, 2}, .layer = 10});
    if (k % 3 == 0) a.addComponent<Mover>();  // in the broadphase's tree of moving things
  }
  steps(4);
  for (int k = 0; k < 24; ++k) {
    const float x = 10.0f * static_cast<float>(k);
    const float z = k % 2 ? 0.0f : 1.0f;
    compare({x - 5, 0, z}, {x + 5, 0, z}, kObstacles, Route::Broadphase, "forward");
    compare({x + 5, 0, z}, {x - 5, 0, z}, kObstacles, Route::Broadphase, "backward");
    compare({x, 5, z}, {x, -5, z}, kObstacles, Route::Broadphase, "down");
  }
  EXPECT_EQ(hits_, 72);
}

}  // namespace
}  // namespace physics_test
