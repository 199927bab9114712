// Contact-begin events through the real frame loop: once per new touch, from real contact
// rather than overlapping bounds, never for colliders out of the world, and only between
// layers the collision matrix lets touch.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "PhysicsTestScene.h"
#include "engine/platform/Log.h"
#include "engine/scene/Scene.h"

namespace physics_test {
namespace {

using engine::SceneNode;
using engine::Vec3;
using Log = std::vector<std::string>;

using Contacts = PhysicsTest;

Log& contacts() {
  return ContactRecorder::log();
}

TEST_F(Contacts, SensorBeginsOnceOnRealTouchAndAgainAfterLeaving) {
  SceneNode& obstacle = addBox("Obstacle", {.position = {0, 0.5f, 0}, .layer = 10});
  obstacle.addComponent<ContactRecorder>();
  obstacle.addComponent<ContactRecorder>();
  SceneNode& sensor =
      addBox("Sensor", {.position = {-3, 0.5f, 0}, .size = {0.5f, 0.5f, 0.5f}, .layer = 2});
  sensor.addComponent<ContactRecorder>();
  Mover& mover = sensor.addComponent<Mover>();
  mover.velocity = {5, 0, 0};  // 0.1 a step

  // The sensor's +x face reaches the obstacle's -x face (-0.5) when its centre passes -0.75.
  int stepsTaken = 0;
  while (contacts().empty() && stepsTaken < 40) {
    step();
    ++stepsTaken;
  }
  ASSERT_FALSE(contacts().empty()) << "never touched";
  float reach = sensor.position().x + 0.25f;
  EXPECT_GE(reach, -0.5f) << "began before the boxes touched";
  EXPECT_LT(reach - 0.1f, -0.5f) << "began a step late";
  EXPECT_EQ(contacts(), (Log{"Obstacle+Sensor", "Obstacle+Sensor", "Sensor+Obstacle"}));

  // Through the obstacle and resting inside it: still the same touch.
  contacts().clear();
  steps(5);
  mover.velocity = {};
  steps(20);
  EXPECT_TRUE(contacts().empty());

  // Out, clear of it, and back in: a new touch.
  mover.velocity = {-5, 0, 0};
  steps(20);
  EXPECT_TRUE(contacts().empty());
  mover.velocity = {5, 0, 0};
  steps(20);
  EXPECT_EQ(contacts().size(), 3u);
}

TEST_F(Contacts, OverlappingBoundsAloneBeginNothing) {
  // A box turned 45 degrees: its bounds reach a corner of the other box's bounds before
  // the boxes themselves come near each other.
  SceneNode& diamond = addBox("Diamond", {.euler = {0, 45, 0}});
  diamond.addComponent<ContactRecorder>();
  SceneNode& other = addBox("Other", {.position = {0.9f, 0, 0.9f}});
  steps(3);
  EXPECT_TRUE(contacts().empty());
  EXPECT_EQ(world_.touchingPairCount(), 0u);

  other.setPosition({0.75f, 0, 0.75f});
  step();
  EXPECT_EQ(contacts(), Log{"Diamond+Other"});
}

TEST_F(Contacts, CollidersOutOfTheWorldNeverTouch) {
  SceneNode& obstacle = addBox("Obstacle", {.layer = 10});
  obstacle.addComponent<ContactRecorder>();
  SceneNode& sensor = addBox("Sensor", {.position = {0.2f, 0, 0}, .layer = 2});
  obstacle.setActive(false);
  steps(3);
  EXPECT_TRUE(contacts().empty()) << "inactive node";

  obstacle.setActive(true);
  step();
  EXPECT_EQ(contacts(), Log{"Obstacle+Sensor"}) << "activated while overlapping";

  contacts().clear();
  auto& collider = *sensor.getComponent<engine::BoxCollider>();
  collider.setEnabled(false);
  steps(3);
  collider.setEnabled(true);
  step();
  EXPECT_EQ(contacts(), Log{"Obstacle+Sensor"}) << "re-enabled collider touches anew";

  // Off and on again between two steps still counts as leaving.
  contacts().clear();
  obstacle.setActive(false);
  world_.syncTransforms();
  obstacle.setActive(true);
  step();
  EXPECT_EQ(contacts(), Log{"Obstacle+Sensor"});
}

TEST_F(Contacts, DestroyedColliderTakesItsTouchAlong) {
  SceneNode& first = addBox("First", {.layer = 10});
  SceneNode& sensor = addBox("Sensor", {.position = {0.2f, 0, 0}, .layer = 2});
  sensor.addComponent<ContactRecorder>();
  step();
  ASSERT_EQ(contacts(), Log{"Sensor+First"});

  // The newcomer takes the destroyed collider's place in the world's tables.
  engine_->scene().destroy(first);
  step();
  addBox("Second", {.layer = 10});
  step();
  EXPECT_EQ(contacts(), (Log{"Sensor+First", "Sensor+Second"}));
}

TEST_F(Contacts, LayerChangeEndsATouchAndChangingBackBeginsIt) {
  world_.setLayersCollide(2, 11, false);
  SceneNode& obstacle = addBox("Obstacle", {.layer = 10});
  SceneNode& sensor = addBox("Sensor", {.position = {0.2f, 0, 0}, .layer = 2});
  sensor.addComponent<ContactRecorder>();
  // Boxes whose bounds overlap without touching keep manifolds of their own alongside.
  addBox("Near", {.position = {5, 0, 0}, .layer = 10, .euler = {0, 45, 0}});
  addBox("NearSensor", {.position = {5.9f, 0, 0.9f}, .layer = 2});
  steps(3);
  ASSERT_EQ(contacts(), Log{"Sensor+Obstacle"});

  for (int round = 0; round < 2; ++round) {
    contacts().clear();
    obstacle.setLayer(11);
    steps(2);
    EXPECT_EQ(world_.touchingPairCount(), 0u) << "round " << round;
    obstacle.setLayer(10);
    steps(2);
    EXPECT_EQ(contacts(), Log{"Sensor+Obstacle"}) << "round " << round;
  }
}

// Ways of ending one of several resting touches and restoring it before the next step. Done
// twice to the same pair (then the newest), the pairs the world finds in that step are the
// same, in the same order, as in the step before; done to another, their order changes.
struct RetouchCase {
  const char* name;
  void (*retouch)(engine::Engine& engine, const std::string& name);
  friend void PrintTo(const RetouchCase& c, std::ostream* os) { *os << c.name; }
};

class Retouch : public PhysicsTest, public ::testing::WithParamInterface<RetouchCase> {};

TEST_P(Retouch, BeginsOnlyTheTouchThatEnded) {
  for (int i = 0; i < 3; ++i) {
    const float x = 10.0f * static_cast<float>(i);
    addBox("Obstacle" + std::to_string(i), {.position = {x, 0, 0}, .layer = 10});
    addBox("Sensor" + std::to_string(i), {.position = {x + 0.2f, 0, 0}, .layer = 2})
        .addComponent<ContactRecorder>();
  }
  steps(5);
  Log got = contacts();
  std::sort(got.begin(), got.end());
  ASSERT_EQ(got, (Log{"Sensor0+Obstacle0", "Sensor1+Obstacle1", "Sensor2+Obstacle2"}));

  for (const char* which : {"1", "1", "0", "2"}) {
    SCOPED_TRACE(which);
    contacts().clear();
    GetParam().retouch(*engine_, std::string("Obstacle") + which);
    steps(5);
    EXPECT_EQ(contacts(), Log{std::string("Sensor") + which + "+Obstacle" + which});
    EXPECT_EQ(world_.touchingPairCount(), 3u);
  }
}

void switchOffAndOn(engine::Engine& engine, const std::string& name) {
  SceneNode& obstacle = *engine.scene().find(name);
  obstacle.setActive(false);
  engine.physics()->syncTransforms();
  obstacle.setActive(true);
}

void disableAndEnable(engine::Engine& engine, const std::string& name) {
  auto& collider = *engine.scene().find(name)->getComponent<engine::BoxCollider>();
  collider.setEnabled(false);
  engine.physics()->syncTransforms();
  collider.setEnabled(true);
}

void replaceInPlace(engine::Engine& engine, const std::string& name) {
  // A frame without a step takes the old node away; the newcomer takes its collider's slot,
  // so the pair comes back under the same key.
  SceneNode& old = *engine.scene().find(name);
  const Vec3 at = old.position();
  engine.scene().destroy(old);
  engine.runFrame(0.0);
  SceneNode& fresh = engine.scene().createNode(name);
  fresh.setLayer(10);
  fresh.setPosition(at);
  fresh.addComponent<engine::BoxCollider>();
}

INSTANTIATE_TEST_SUITE_P(OneOfThree, Retouch,
                         ::testing::Values(RetouchCase{"switched_off_and_on", switchOffAndOn},
                                           RetouchCase{"disabled_and_enabled", disableAndEnable},
                                           RetouchCase{"replaced_in_place", replaceInPlace}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Contacts, LayerMatrixFromTheSceneKeepsLayersApart) {
  // Everything overlaps everything at the origin.
  loadScene(R"({
    "nodes": [
      {"name": "Sensor", "layer": 2, "components": [{"type": "BoxCollider", "isTrigger": true},
                                                  {"type": "ContactRecorder"}]},
      {"name": "OtherSensor", "layer": 2, "position": [0.3, 0, 0],
       "components": [{"type": "BoxCollider"}, {"type": "ContactRecorder"}]},
      {"name": "Obstacle", "layer": 10, "position": [0, 0.3, 0],
       "components": [{"type": "BoxCollider"}, {"type": "ContactRecorder"}]},
      {"name": "Ground", "layer": 9, "position": [0, -0.3, 0],
       "components": [{"type": "BoxCollider", "size": [4, 1, 4]}, {"type": "ContactRecorder"}]}
    ],
    "settings": {"layerCollisionMatrix": {"2": [10]}}
  })");
  EXPECT_FALSE(world_.layersCollide(2, 9));
  EXPECT_FALSE(world_.layersCollide(2, 2));
  EXPECT_TRUE(world_.layersCollide(10, 2));
  EXPECT_TRUE(world_.layersCollide(9, 10)) << "unlisted layers touch each other";

  step();
  Log got = contacts();
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, (Log{"Ground+Obstacle", "Obstacle+Ground", "Obstacle+OtherSensor",
                      "Obstacle+Sensor", "OtherSensor+Obstacle", "Sensor+Obstacle"}));

  // Set in code: the obstacle no longer touches the sensors; coming back begins nothing.
  contacts().clear();
  world_.setLayersCollide(2, 10, false);
  SceneNode& obstacle = *engine_->scene().find("Obstacle");
  obstacle.setPosition({20, 0, 0});
  step();
  obstacle.setPosition({0, 0.3f, 0});
  step();
  got = contacts();
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, (Log{"Ground+Obstacle", "Obstacle+Ground"}));
}

struct MatrixCase {
  const char* name;
  const char* matrix;
  const char* message;  // part of the logged line
  int a, b;
  bool touch;  // layers a and b afterwards
  friend void PrintTo(const MatrixCase& c, std::ostream* os) { *os << c.name; }
};

class BadMatrix : public PhysicsTest, public ::testing::WithParamInterface<MatrixCase> {};

TEST_P(BadMatrix, IsReportedAndTheRestApplies) {
  const MatrixCase& c = GetParam();
  engine::CaptureLog log;
  loadScene(std::string(R"({"nodes": [], "settings": {"layerCollisionMatrix": )") + c.matrix +
            "}}");
  ASSERT_FALSE(log.lines().empty());
  EXPECT_TRUE(log.contains(c.message)) << log.lines().front();
  EXPECT_TRUE(log.contains("scene.json: settings.layerCollisionMatrix")) << log.lines().front();
  EXPECT_EQ(world_.layersCollide(c.a, c.b), c.touch);
}

INSTANTIATE_TEST_SUITE_P(
    Entries, BadMatrix,
    ::testing::Values(
        MatrixCase{"not_an_object", "[2, 10]", "expected an object", 2, 9, true},
        MatrixCase{"key_not_a_number", R"({"two": [10], "2": [10]})", "key \"two\" is not a layer",
                   2, 9, false},
        MatrixCase{"key_out_of_range", R"({"32": [1]})", "key \"32\" is not a layer", 1, 5, true},
        MatrixCase{"value_not_a_list", R"({"2": 10})", "expected a list of layer numbers", 2, 9,
                   true},
        MatrixCase{"bad_list_item", R"({"2": [10, "x", 40]})", ".\"2\"[1]: expected a layer", 2, 10,
                   true},
        MatrixCase{"one_sided", R"({"2": [10], "10": [0]})",
                   "layer 2 lists layer 10 but layer 10 does not list layer 2", 2, 10, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace physics_test
