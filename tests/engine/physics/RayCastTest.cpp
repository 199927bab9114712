// Line and ray casts: layer masks, what a hit reports, misses, and boxes that follow their
// node's scale, rotation, activity and movement.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "PhysicsTestScene.h"
#include "engine/scene/Scene.h"

namespace physics_test {
namespace {

using engine::RayHit;
using engine::Vec3;

// Places boxes through the PhysicsTest fixture and checks what line and ray casts against the
// world report. Most tests follow one pattern: build nodes, cast, change a node or collider, then
// cast again. Some deliberately leave out the physics step between change and cast, because the
// cast itself must pick up the new state. Expected values come from box arithmetic, half the size
// times the scale around the centre, and are compared within kTol.
constexpr float kTol = 1e-3f;

void expectNear(Vec3 actual, Vec3 expected, const char* what) {
  EXPECT_NEAR(actual.x, expected.x, kTol) << what;
  EXPECT_NEAR(actual.y, expected.y, kTol) << what;
  EXPECT_NEAR(actual.z, expected.z, kTol) << what;
}

using RayCast = PhysicsTest;

TEST_F(RayCast, GroundProbeMasksPickTheLayers) {
  // A bridge on layer 12 above pit-checked ground on layer 9, an obstacle on 10 above both.
  engine::SceneNode& ground =
      addBox("Ground", {.position = {0, -0.5f, 0}, .size = {20, 1, 4}, .layer = 9});
  engine::SceneNode& bridge =
      addBox("Bridge", {.position = {0, 1.5f, 0}, .size = {4, 1, 4}, .layer = 12});
  addBox("Obstacle", {.position = {0, 4, 0}, .layer = 10});

  // Mask bit n selects layer n: 0x1200 is bits 9 and 12. The obstacle on 10 is passed through
  // although it is higher, and the bridge answers with its top at 1.5 + 0.5 = 2.
  RayHit probe = castDown(0, 0, 0x1200);
  EXPECT_EQ(probe.node, &bridge);
  EXPECT_NEAR(probe.point.y, 2.0f, kTol);

  // With bit 9 alone the probe goes through the bridge as well, down to the ground's top at -0.5 +
  // 0.5 = 0.
  RayHit pit = castDown(0, 0, 0x200);
  EXPECT_EQ(pit.node, &ground);
  EXPECT_NEAR(pit.point.y, 0.0f, kTol);

  EXPECT_EQ(castDown(0, 0, 0x1).node, nullptr) << "nothing on layer 0";
  // The bridge spans x from -2 to 2 and the ground from -10 to 10, so at x = 6 the same mask finds
  // the ground.
  EXPECT_EQ(castDown(6, 0, 0x1200).node, &ground) << "beside the bridge the ground is next";
}

TEST_F(RayCast, MissLeavesEverythingZero) {
  addBox("Far", {.position = {100, 0, 0}});
  RayHit hit;
  // Every field starts out non-zero, so the zeros checked below can only have been written by the
  // cast that missed.
  hit.point = {1, 2, 3};
  hit.normal = {0, 1, 0};
  hit.distance = 7;
  hit.node = &engine_->scene().createNode("Stale");

  EXPECT_FALSE(world_.lineCast({0, 10, 0}, {0, -10, 0}, hit));
  EXPECT_FALSE(hit);
  EXPECT_FALSE(hit.hit());
  EXPECT_EQ(hit.point, Vec3{});
  EXPECT_EQ(hit.normal, Vec3{});
  EXPECT_EQ(hit.distance, 0.0f);
  EXPECT_EQ(hit.node, nullptr);

  // A ray that stops short of the box misses too; one long enough hits it.
  EXPECT_FALSE(world_.rayCast({90, 0, 0}, {1, 0, 0}, 9.4f, hit));
  EXPECT_EQ(hit.node, nullptr);
  // The near face is at x = 99.5, which is 9.5 from the start: 9.4 falls short and 9.6 reaches it.
  EXPECT_TRUE(world_.rayCast({90, 0, 0}, {1, 0, 0}, 9.6f, hit));
}

struct FaceCase {
  const char* name;
  Vec3 from;
  Vec3 direction;
  Vec3 point;
  Vec3 normal;
  float distance;
  friend void PrintTo(const FaceCase& c, std::ostream* os) { *os << c.name; }
};

// Runs one FaceCase per test. Directions need not be unit length: "back" uses (0, 0, -2) from z =
// 20 to the face at z = 4 and still expects 16, so distances are in world units and not in
// multiples of the direction.
class BoxFaces : public PhysicsTest, public ::testing::WithParamInterface<FaceCase> {};

TEST_P(BoxFaces, HitReportsPointNormalDistanceAndNode) {
  // Box from (0, 0, 2) to (4, 1, 4).
  engine::SceneNode& box = addBox("Crate", {.position = {2, 0.5f, 3}, .size = {4, 1, 2}});
  const FaceCase& c = GetParam();
  RayHit hit;
  ASSERT_TRUE(world_.rayCast(c.from, c.direction, 100, hit));
  EXPECT_TRUE(hit);
  EXPECT_EQ(hit.node, &box);
  expectNear(hit.point, c.point, "point");
  expectNear(hit.normal, c.normal, "normal");
  EXPECT_NEAR(hit.normal.magnitude(), 1.0f, 1e-5f);
  EXPECT_NEAR(hit.distance, c.distance, kTol);

  RayHit line;
  // The line's end is built from the normalized direction, which gives it the same reach of 100 as
  // the ray, so both casts must agree.
  ASSERT_TRUE(world_.lineCast(c.from, c.from + c.direction.normalized() * 100, line));
  expectNear(line.point, hit.point, "line cast agrees");
  EXPECT_NEAR(line.distance, hit.distance, kTol);
}

// The slanted ray starts at (0, 3, 3) and falls one unit per unit of x. It drops 2 to reach the
// top at y = 1, arriving at x = 2 after a path of 2 * sqrt(2).
INSTANTIATE_TEST_SUITE_P(
    Faces, BoxFaces,
    ::testing::Values(
        FaceCase{"top", {2.5f, 10, 3.2f}, {0, -1, 0}, {2.5f, 1, 3.2f}, {0, 1, 0}, 9},
        FaceCase{"side", {-10, 0.5f, 3}, {1, 0, 0}, {0, 0.5f, 3}, {-1, 0, 0}, 10},
        FaceCase{"back", {1, 0.25f, 20}, {0, 0, -2}, {1, 0.25f, 4}, {0, 0, 1}, 16},
        FaceCase{
            "slanted onto top", {0, 3, 3}, {1, -1, 0}, {2, 1, 3}, {0, 1, 0}, 2 * std::sqrt(2.0f)}),
    [](const auto& info) {
      std::string n = info.param.name;
      // GoogleTest accepts only letters, digits and underscores in parameter names, so "slanted
      // onto top" becomes "slanted_onto_top".
      for (char& ch : n)
        if (ch == ' ') ch = '_';
      return n;
    });

struct ScaleCase {
  const char* name;
  Vec3 parentScale;
  Vec3 childScale;
  Vec3 center;
  float top;    // expected world height of the top face at x = 0
  float sideX;  // expected world x of the +x face
  friend void PrintTo(const ScaleCase& c, std::ostream* os) { *os << c.name; }
};

class ScaledBox : public PhysicsTest, public ::testing::WithParamInterface<ScaleCase> {};

TEST_P(ScaledBox, HitAtTheScaledExtent) {
  const ScaleCase& c = GetParam();
  engine::SceneNode& parent = engine_->scene().createNode("Parent");
  parent.setLocalScale(c.parentScale);
  engine::SceneNode& box = addBox("Box", {.scale = c.childScale}, &parent);
  // The centre is set before the first cast or step, so the box has not yet been probed with the
  // old one.
  box.getComponent<engine::BoxCollider>()->center = c.center;

  RayHit down = castDown(0, 0);
  EXPECT_EQ(down.node, &box);
  EXPECT_NEAR(down.point.y, c.top, kTol);
  RayHit side;
  // Running 0.05 below the expected top makes this line meet the +x face and not skim along the
  // top edge.
  ASSERT_TRUE(world_.lineCast({50, c.top - 0.05f, 0}, {-50, c.top - 0.05f, 0}, side));
  EXPECT_NEAR(side.point.x, c.sideX, kTol);
}

// Half of a unit box is 0.5, multiplied by each scale on the chain: "parent_times_own" gives 0.5 *
// 2 * 1.5 = 1.5 for the top. In "centre_scaled_too" the centre moves to 0.5 * 2 = 1 and the half
// height is 1, so the top is at 2. A scale of -2 must still put the +x face at +1, not turn the
// box inside out.
INSTANTIATE_TEST_SUITE_P(
    Scales, ScaledBox,
    ::testing::Values(ScaleCase{"own", {1, 1, 1}, {2, 3, 1}, {0, 0, 0}, 1.5f, 1},
                      ScaleCase{"parent_times_own", {2, 2, 2}, {1, 1.5f, 1}, {0, 0, 0}, 1.5f, 1},
                      ScaleCase{"centre_scaled_too", {1, 1, 1}, {1, 2, 1}, {0, 0.5f, 0}, 2, 0.5f},
                      ScaleCase{"mirrored", {1, 1, 1}, {-2, 1, 1}, {0, 0, 0}, 0.5f, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RayCast, RotatedBoxFollowsItsNode) {
  // A plank 6 long along its own x, turned a quarter about y: it now lies along z.
  addBox("Plank", {.size = {6, 1, 1}, .euler = {0, 90, 0}});
  // After the turn the plank reaches from -3 to 3 along z but only from -0.5 to 0.5 along x, so
  // 2.5 is a hit on one axis and a miss on the other.
  EXPECT_TRUE(castDown(0, 2.5f));
  EXPECT_FALSE(castDown(2.5f, 0));

  // Rolled 30 degrees about z: the top is a slope; the normal is the node's up.
  engine::SceneNode& ramp =
      addBox("Ramp", {.position = {20, 0, 0}, .size = {10, 1, 10}, .euler = {0, 0, 30}});
  RayHit hit = castDown(20, 0);
  ASSERT_EQ(hit.node, &ramp);
  // The top plane lies 0.5 from the centre measured along the normal. Straight up, the distance is
  // 0.5 / cos(30°), about 0.577.
  EXPECT_NEAR(hit.point.y, 0.5f / std::cos(30.0f * 3.14159265f / 180.0f), kTol);
  expectNear(hit.normal, ramp.up(), "normal is the ramp's up");
  // A 30 degree roll gives the up vector an x part of 0.5 in size. Without this check the
  // comparison above would also pass for a ramp that was never tilted.
  EXPECT_GT(std::fabs(ramp.up().x), 0.4f) << "the roll really tilts the top";
}

// Covers three ways to switch a collider off: through its parent, its own node, or the component
// itself. The count of zero shows that such colliders leave the world instead of just being
// skipped by casts, and switching each back on must bring it back.
TEST_F(RayCast, InactiveOrDisabledCollidersAreNeverHit) {
  engine::SceneNode& parent = engine_->scene().createNode("Patch");
  engine::SceneNode& child = addBox("ChildBox", {.position = {0, 0, 0}}, &parent);
  engine::SceneNode& own = addBox("OwnBox", {.position = {5, 0, 0}});
  engine::SceneNode& disabled = addBox("DisabledBox", {.position = {10, 0, 0}});
  parent.setActive(false);
  own.setActive(false);
  disabled.getComponent<engine::BoxCollider>()->setEnabled(false);
  step();

  EXPECT_FALSE(castDown(0, 0)) << "parent inactive";
  EXPECT_FALSE(castDown(5, 0)) << "node inactive";
  EXPECT_FALSE(castDown(10, 0)) << "collider disabled";
  EXPECT_EQ(world_.collidersInWorld(), 0u);

  parent.setActive(true);
  own.setActive(true);
  disabled.getComponent<engine::BoxCollider>()->setEnabled(true);
  step();
  EXPECT_EQ(castDown(0, 0).node, &child);
  EXPECT_EQ(castDown(5, 0).node, &own);
  EXPECT_EQ(castDown(10, 0).node, &disabled);
}

TEST_F(RayCast, CastsSeeNodesWhereTheyAreNow) {
  engine::SceneNode& box = addBox("Box", {.position = {0, 0, 0}});
  EXPECT_TRUE(castDown(0, 0)) << "a collider created just now is already there";
  step();

  // Moved after the last step, before any cast of this frame.
  box.setPosition({30, 0, 0});
  EXPECT_FALSE(castDown(0, 0));
  EXPECT_TRUE(castDown(30, 0));

  // Scaled and switched off between frames without a physics step in between.
  box.setLocalScale({4, 1, 1});
  engine_->runFrame(0.001);
  // Scaled by 4 the box spans x from 28 to 32. At its old width it ended at 30.5, so this hit
  // proves the new scale was read.
  EXPECT_TRUE(castDown(31.5f, 0));
  box.setActive(false);
  engine_->runFrame(0.001);
  EXPECT_FALSE(castDown(30, 0));

  // A collider that keeps moving is re-read at every cast, even within one phase.
  box.setActive(true);
  box.setLocalScale({1, 1, 1});
  for (int i = 1; i <= 3; ++i) {
    box.setPosition({30.0f + i, 0, 0});
    step();
  }
  // Two moves with a cast after each and no step in between: a position remembered from the first
  // cast would make the last two checks fail.
  box.setPosition({60, 0, 0});
  EXPECT_TRUE(castDown(60, 0));
  box.setPosition({70, 0, 0});
  EXPECT_TRUE(castDown(70, 0));
  EXPECT_FALSE(castDown(60, 0));
}

// A resting collider under a patch node, changed in the middle of a phase: the very next cast
// already sees the change, whichever node on its chain it was made to.
struct RestingChange {
  const char* name;
  void (*apply)(engine::SceneNode& patch, engine::SceneNode& box, engine::SceneNode& other);
  float hitX;   // where the box is found afterwards (NaN: nowhere)
  float missX;  // where it is no longer found
};

class RestingColliderChange : public PhysicsTest,
                              public ::testing::WithParamInterface<RestingChange> {};

// The steps let the box come to rest, and the first cast confirms the world knows it at the
// origin. Only then is the change applied and probed at once. Probing again after a step checks
// that the physics update does not bring back the old state.
TEST_P(RestingColliderChange, NextCastSeesIt) {
  const RestingChange& c = GetParam();
  engine::SceneNode& patch = engine_->scene().createNode("Patch");
  engine::SceneNode& group = engine_->scene().createNode("Group", &patch);
  engine::SceneNode& box = addBox("Box", {.position = {0, 0, 0}, .layer = 10}, &group);
  engine::SceneNode& other = engine_->scene().createNode("Other");
  other.setPosition({40, 0, 0});
  steps(3);
  ASSERT_EQ(castDown(0, 0).node, &box);

  c.apply(patch, box, other);
  if (std::isnan(c.hitX)) {
    EXPECT_FALSE(castDown(0, 0, 1u << 10)) << "gone from the world";
  } else {
    // The mask holds only layer 10, the box's layer at the start. That is why "layer_changed"
    // expects no hit at all: on layer 11 the box still exists but this probe no longer asks for
    // it.
    EXPECT_EQ(castDown(c.hitX, 0, 1u << 10).node, &box) << "found where it is now";
  }
  if (!std::isnan(c.missX)) {
    EXPECT_FALSE(castDown(c.missX, 0, 1u << 10)) << "not where it was";
  }

  step();
  if (!std::isnan(c.hitX)) {
    EXPECT_EQ(castDown(c.hitX, 0, 1u << 10).node, &box) << "after a step";
  }
}

// The box sits at local zero under "Group" under "Patch", so moving the patch to 20 puts the box
// at 20. Reparenting passes false and expects 40, the new parent's position: the local placement
// is kept, not the world one.
INSTANTIATE_TEST_SUITE_P(
    Changes, RestingColliderChange,
    ::testing::Values(
        RestingChange{"own_move",
                      [](auto&, engine::SceneNode& b, auto&) {
                        b.setPosition({10, 0, 0});
                      },
                      10, 0},
        RestingChange{"patch_moved",
                      [](engine::SceneNode& p, auto&, auto&) {
                        p.setPosition({20, 0, 0});
                      },
                      20, 0},
        RestingChange{
            "reparented_under_a_moved_node",
            [](auto&, engine::SceneNode& b, engine::SceneNode& o) { b.setParent(&o, false); }, 40,
            0},
        RestingChange{"patch_switched_off",
                      [](engine::SceneNode& p, auto&, auto&) { p.setActive(false); }, NAN, NAN},
        RestingChange{"layer_changed", [](auto&, engine::SceneNode& b, auto&) { b.setLayer(11); },
                      NAN, NAN},
        RestingChange{"collider_disabled",
                      [](auto&, engine::SceneNode& b, auto&) {
                        b.getComponent<engine::BoxCollider>()->setEnabled(false);
                      },
                      NAN, NAN},
        RestingChange{"box_reshaped",
                      [](auto&, engine::SceneNode& b, auto&) {
                        auto* box = b.getComponent<engine::BoxCollider>();
                        // The node stays at the origin and only the collider shifts, to x from 5.5
                        // to 6.5. The old spot at 0 is therefore empty.
                        box->center = {6, 0, 0};
                        box->reshape();
                      },
                      6, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RayCast, ManyCollidersStayFindableAcrossBroadphaseRebuilds) {
  // Enough boxes along a track to make the world rebalance its broadphase tree.
  std::vector<engine::SceneNode*> boxes;
  // Unit boxes every 2 units leave gaps 1 wide around each odd x, which is why x = 1 is a miss.
  for (int i = 0; i < 150; ++i)
    boxes.push_back(&addBox("Box" + std::to_string(i), {.position = {i * 2.0f, 0, 0}}));
  steps(6);
  for (int i = 0; i < 150; i += 7) EXPECT_EQ(castDown(i * 2.0f, 0).node, boxes[i]) << i;
  EXPECT_FALSE(castDown(1.0f, 0)) << "between two boxes";
  // Box 70 stood at x = 140 and was among the boxes probed above. It now fills the gap between
  // boxes 0 and 1 exactly, and its old place must be empty.
  boxes[70]->setPosition({1.0f, 0, 0});
  step();
  EXPECT_EQ(castDown(1.0f, 0).node, boxes[70]);
  EXPECT_FALSE(castDown(140.0f, 0));
}

TEST_F(RayCast, DegenerateRequestsMiss) {
  addBox("Box", {});
  RayHit hit;
  EXPECT_FALSE(world_.lineCast({0, 0, 5}, {0, 0, 5}, hit)) << "zero length";
  EXPECT_FALSE(world_.rayCast({0, 5, 0}, {0, 0, 0}, 10, hit)) << "no direction";
  EXPECT_FALSE(world_.rayCast({0, 5, 0}, {0, -1, 0}, 0, hit)) << "no distance";
  EXPECT_FALSE(world_.rayCast({0, 5, 0}, {0, -1, 0}, NAN, hit)) << "NaN distance";
  EXPECT_FALSE(world_.lineCast({0, NAN, 0}, {0, -5, 0}, hit)) << "NaN start";
  EXPECT_FALSE(world_.lineCast({0, 5, 0}, {0, -5, 0}, hit, 0)) << "empty mask";
  // An infinite distance is accepted where NaN is refused. The direction has length 3, yet the
  // distance is the plain 5 - 0.5 = 4.5 to the box's top.
  EXPECT_TRUE(world_.rayCast({0, 5, 0}, {0, -3, 0}, INFINITY, hit)) << "unbounded ray";
  EXPECT_NEAR(hit.distance, 4.5f, kTol);
}

}  // namespace
}  // namespace physics_test
