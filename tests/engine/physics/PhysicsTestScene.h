// Test scaffolding for the collision world: a real Engine with a PhysicsWorld plugged in,
// helpers that build collider nodes, a component that records the contacts it is told of,
// and one that moves its node every physics step.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/loop/Engine.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Component.h"

namespace physics_test {

// Writes "<own node>+<other node>" for every contact begin it hears of.
class ContactRecorder : public engine::Component {
  ENGINE_COMPONENT(ContactRecorder)

 public:
  void onContactBegin(engine::SceneNode& other) override;
  static std::vector<std::string>& log();
};

// Moves its node by `velocity` (units per second) every physics step.
class Mover : public engine::Component {
  ENGINE_COMPONENT(Mover)

 public:
  engine::Vec3 velocity;
  static void describe(engine::TypeBuilder<Mover>& t) { t.field<&Mover::velocity>("velocity"); }
  void fixedUpdate() override;
};

struct Box {
  engine::Vec3 position{};
  engine::Vec3 size{1, 1, 1};
  int layer = 0;
  engine::Vec3 euler{};
  engine::Vec3 scale{1, 1, 1};
};

class PhysicsTest : public ::testing::Test {
 protected:
  PhysicsTest();
  ~PhysicsTest() override;

  engine::SceneNode& addBox(const std::string& name, const Box& box,
                            engine::SceneNode* parent = nullptr);
  // Runs frames of 1/60 s until exactly one more physics step has run.
  void step();
  void steps(int n) {
    for (int i = 0; i < n; ++i) step();
  }
  // Writes the JSON text to a temporary scene file and loads it.
  void loadScene(const std::string& json);
  engine::RayHit castDown(float x, float z, uint32_t mask = engine::PhysicsWorld::kAllLayers);

  std::filesystem::path dir_;
  // Declared before the engine so that it outlives the scene's colliders.
  engine::PhysicsWorld world_;
  std::unique_ptr<engine::Engine> engine_;
};

}  // namespace physics_test
