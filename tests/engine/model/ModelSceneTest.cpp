// Models in a running scene: a mesh renderer showing a model with moving parts puts them in
// the scene as named child nodes, a controller that names the model plays its clips on them
// (step keys included), a copied template reuses the nodes it carries, a bad model file is a
// content error naming the file, and rolling wheels turn as far as their vehicle moves.
#include <gtest/gtest.h>

#include <unistd.h>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <numbers>

#include "engine/EngineComponents.h"
#include "engine/animation/Animator.h"
#include "engine/animation/RollingWheels.h"
#include "engine/loop/Engine.h"
#include "engine/model/GltfWriter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/ContentLibrary.h"
#include "support/Expect.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing_support::expectNear;

// A lamp on an arm: the arm swings over a second, the lamp blinks with step keys.
ModelData lampModel() {
  ModelData m;
  ModelPrimitive p;
  for (Vec3 c : {Vec3{0, 0, 0}, Vec3{1, 0, 0}, Vec3{0, 1, 0}}) {
    ModelVertex v;
    v.position = c;
    v.normal = {0, 0, 1};
    p.vertices.push_back(v);
  }
  p.indices = {0, 1, 2};
  m.meshes.push_back({"tri", {p}});
  m.nodes = {{"Arm", -1, {1}, {0, 2, 0}, {}, {1, 1, 1}, 0, -1},
             {"Lamp", 0, {}, {0, 3, 0}, {}, {1, 1, 1}, 0, -1}};
  m.roots = {0};
  const Quat swung = Quat::euler({0, 0, 90});
  m.animations.push_back({"swing",
                          1.0f,
                          {{0,
                            ModelChannelPath::Rotation,
                            ModelInterpolation::Linear,
                            {0, 1},
                            {0, 0, 0, 1, swung.x, swung.y, swung.z, swung.w}},
                           {1,
                            ModelChannelPath::Scale,
                            ModelInterpolation::Step,
                            {0, 0.5f, 1},
                            {1, 1, 1, 0, 0, 0, 1, 1, 1}}}});
  return m;
}

class ModelScene : public ::testing::Test {
 protected:
  void SetUp() override {
    registerEngineComponents();
    dir_ = fs::temp_directory_path() / ("getaway_model_scene_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "templates");
    fs::create_directories(dir_ / "models");
    std::string error;
    std::ofstream(dir_ / "models" / "lamp.glb", std::ios::binary) << writeGlb(lampModel(), error);
    engine_ = std::make_unique<Engine>(std::make_unique<ContentLibrary>(dir_ / "templates"));
  }
  void TearDown() override {
    engine_.reset();
    fs::remove_all(dir_);
  }
  void load(const json& nodes) {
    std::ofstream(dir_ / "scene.json") << json{{"nodes", nodes}}.dump();
    engine_->loadScene(dir_ / "scene.json");
  }
  static json lampNode(const char* name) {
    return {{"name", name},
            {"components",
             {{{"type", "MeshRenderer"}, {"shape", 5}, {"model", "models/lamp.glb"}},
              {{"type", "Animator"},
               {"controller",
                {{"model", "models/lamp.glb"},
                 {"states", {{{"name", "swing"}, {"clip", "swing"}, {"loop", true}}}},
                 {"default", "swing"}}}}}}};
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) engine_->runFrame(1.0 / 60.0);
  }

  fs::path dir_;
  std::unique_ptr<Engine> engine_;
};

TEST_F(ModelScene, AModelsMovingPartsBecomeNodesItsClipsPlayOn) {
  load(json::array({lampNode("Post")}));
  SceneNode* arm = engine_->scene().findPath("Post/Arm");
  SceneNode* lamp = engine_->scene().findPath("Post/Arm/Lamp");
  ASSERT_TRUE(arm && lamp);
  expectNear(lamp->localPosition(), {0, 3, 0});
  frames(15);  // a quarter second: a quarter of the swing, the lamp lit
  EXPECT_NEAR(Quat::angle(arm->localRotation(), Quat::euler({0, 0, 22.5f})), 0, 0.5f);
  expectNear(lamp->localScale(), {1, 1, 1});
  frames(18);  // past the half: the step key holds the lamp at nothing until the end
  expectNear(lamp->localScale(), {0, 0, 0});
  frames(12);
  expectNear(lamp->localScale(), {0, 0, 0});
  const auto* r = engine_->scene().findPath("Post")->getComponent<MeshRenderer>();
  ASSERT_EQ(r->modelNodes().size(), 2u);
  EXPECT_EQ(r->modelNodes()[1], lamp);
}

TEST_F(ModelScene, ACopiedTemplateReusesTheNodesItCarries) {
  std::ofstream(dir_ / "templates" / "Post.json") << lampNode("Post").dump();
  load(json::array());
  const Template& t = engine_->content().getTemplate("Post");
  SceneNode& first = engine_->scene().instantiate(t, nullptr);
  SceneNode& again = engine_->scene().instantiate(t, &first);
  (void)again;
  EXPECT_EQ(first.childCount(), 2u);  // Arm, and the copy
  frames(1);
  // A copy of a copy: the nodes made for the first are cloned with it and taken over.
  std::unique_ptr<SceneNode> clone = cloneTree(first);
  SceneNode& adopted = engine_->scene().adopt(std::move(clone), nullptr);
  engine_->scene().flushCreated();
  int arms = 0;
  for (size_t i = 0; i < adopted.childCount(); ++i) arms += adopted.childAt(i)->name() == "Arm";
  EXPECT_EQ(arms, 1);
}

TEST_F(ModelScene, ADamagedModelFileIsAContentErrorNamingIt) {
  std::ofstream(dir_ / "models" / "broken.glb", std::ios::binary) << "glTF but not really one";
  std::ofstream(dir_ / "scene.json")
      << json{{"nodes",
               {{{"name", "Bad"},
                 {"components",
                  {{{"type", "MeshRenderer"}, {"shape", 5}, {"model", "models/broken.glb"}}}}}}}}
             .dump();
  try {
    engine_->loadScene(dir_ / "scene.json");
    FAIL() << "a damaged model loaded";
  } catch (const ContentError& e) {
    const std::string what = e.what();
    EXPECT_NE(what.find("scene.json"), std::string::npos) << what;
    EXPECT_NE(what.find("broken.glb"), std::string::npos) << what;
  }
}

TEST_F(ModelScene, WheelsTurnAsFarAsTheVehicleRolls) {
  load(json::array(
      {{{"name", "Car"},
        {"euler", {0, 30, 0}},
        {"components", {{{"type", "RollingWheels"}, {"wheels", {"Wheel"}}, {"radius", 2}}}},
        {"children", {{{"name", "Wheel"}}}}}}));
  SceneNode& car = *engine_->scene().findPath("Car");
  SceneNode& wheel = *engine_->scene().findPath("Car/Wheel");
  frames(1);
  // Half a turn's worth of road along the car's own forward axis, which is turned by 30°.
  const float halfTurn = std::numbers::pi_v<float> * 2.0f;
  const Vec3 forward = car.localToWorld().transformDirection({1, 0, 0});
  for (int i = 1; i <= 10; ++i) {
    car.setPosition(forward * (halfTurn * static_cast<float>(i) / 10.0f));
    frames(1);
  }
  EXPECT_NEAR(car.getComponent<RollingWheels>()->angle(), 180.0f, 0.1f);
  // Rolling forward, the top of the wheel leads: a small further roll moves it forward.
  const Vec3 topBefore = wheel.transformPoint({0, 2, 0}) - wheel.position();
  car.setPosition(car.position() + forward * 0.2f);
  frames(1);
  const Vec3 topAfter = wheel.transformPoint({0, 2, 0}) - wheel.position();
  const Vec3 step = topAfter - topBefore;
  EXPECT_LT(step.x * forward.x + step.z * forward.z, 0.0f)
      << "upside down after half a turn: the top point is the old bottom, moving back";
  // Sideways drift turns nothing.
  const float before = car.getComponent<RollingWheels>()->angle();
  car.setPosition(car.position() + Vec3{forward.z, 0, -forward.x} * 5.0f);
  frames(1);
  EXPECT_NEAR(car.getComponent<RollingWheels>()->angle(), before, 1e-3f);
}

TEST_F(ModelScene, UndrawnWheelsKeepTheirAngleAndTakeItWhenDrawnAgain) {
  load(json::array(
      {{{"name", "Car"},
        {"components", {{{"type", "RollingWheels"}, {"wheels", {"Wheel"}}, {"radius", 2}}}},
        {"children", {{{"name", "Wheel"}}}}}}));
  SceneNode& car = *engine_->scene().findPath("Car");
  SceneNode& wheel = *engine_->scene().findPath("Car/Wheel");
  frames(1);
  engine_->renderSettings().posesShown = false;
  // A quarter turn of road, in five frames.
  const float quarterTurn = std::numbers::pi_v<float>;
  for (int i = 1; i <= 5; ++i) {
    car.setPosition({quarterTurn * static_cast<float>(i) / 5.0f, 0, 0});
    frames(1);
  }
  auto& wheels = *car.getComponent<RollingWheels>();
  EXPECT_NEAR(wheels.angle(), 270.0f, 0.1f) << "the turn is counted while nothing is drawn";
  EXPECT_NEAR(wheel.localEulerAngles().z, 0.0f, 1e-3f) << "the wheel node is left alone";
  engine_->renderSettings().posesShown = true;
  frames(1);
  EXPECT_NEAR(wheel.localEulerAngles().z, 270.0f, 0.1f) << "drawn again, the wheel is turned";
}

}  // namespace
}  // namespace engine
