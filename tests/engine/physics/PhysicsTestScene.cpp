// Scaffolding shared by the collision world tests.
#include "PhysicsTestScene.h"

#include <unistd.h>

#include <atomic>
#include <fstream>

#include "engine/physics/PhysicsComponents.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/ContentLibrary.h"
#include "engine/scene/Scene.h"

namespace physics_test {

// Gives each test its own Engine with a PhysicsWorld plugged in, along with short ways to place
// boxes, load scenes, advance physics and probe from above. The constructor registers the
// component types before it makes the engine and attaches the world. After that step() drives
// frames through the engine, while castDown() asks the world directly.
ENGINE_DEFINE_COMPONENT(ContactRecorder)
ENGINE_DEFINE_COMPONENT(Mover)

std::vector<std::string>& ContactRecorder::log() {
  // One list serves all recorders and outlives the fixture, which is why the PhysicsTest
  // constructor clears it.
  static std::vector<std::string> entries;
  return entries;
}

void ContactRecorder::onContactBegin(engine::SceneNode& other) {
  log().push_back(node().name() + "+" + other.name());
}

void Mover::fixedUpdate() {
  node().setPosition(node().position() + velocity * engine().clock().deltaTime());
}

PhysicsTest::PhysicsTest() {
  static std::atomic<int> counter{0};
  // The process id keeps test processes apart, the counter keeps fixtures within one process
  // apart.
  dir_ = std::filesystem::temp_directory_path() /
         ("getaway-physics-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
  std::filesystem::create_directories(dir_ / "templates");
  engine::registerPhysicsComponents();
  engine::ComponentRegistry::global().add<ContactRecorder>();
  engine::ComponentRegistry::global().add<Mover>();
  ContactRecorder::log().clear();
  engine_ = std::make_unique<engine::Engine>(
      std::make_unique<engine::ContentLibrary>(dir_ / "templates"));
  engine_->setPhysics(&world_);
}

PhysicsTest::~PhysicsTest() {
  // The engine goes before the folder it was given. The error_code overload keeps a failed cleanup
  // from throwing out of the destructor.
  engine_.reset();
  std::error_code ec;
  std::filesystem::remove_all(dir_, ec);
}

engine::SceneNode& PhysicsTest::addBox(const std::string& name, const Box& box,
                                       engine::SceneNode* parent) {
  engine::SceneNode& node = engine_->scene().createNode(name, parent);
  node.setLocalPosition(box.position);
  node.setLocalEulerAngles(box.euler);
  node.setLocalScale(box.scale);
  node.setLayer(box.layer);
  node.addComponent<engine::BoxCollider>().size = box.size;
  return node;
}

void PhysicsTest::step() {
  uint64_t before = engine_->clock().stepCount();
  while (engine_->clock().stepCount() == before) engine_->runFrame(1.0 / 60.0);
}

void PhysicsTest::loadScene(const std::string& json) {
  std::filesystem::path file = dir_ / "scene.json";
  // The temporary stream closes at the end of this statement, so the text is on file before the
  // engine opens it.
  std::ofstream(file) << json;
  engine_->loadScene(file);
}

engine::RayHit PhysicsTest::castDown(float x, float z, uint32_t mask) {
  engine::RayHit hit;
  // Starting at y = 50 makes the hit distance 50 minus the surface height. The result is dropped
  // because a miss shows in the hit itself.
  world_.lineCast({x, 50, z}, {x, -50, z}, hit, mask);
  return hit;
}

}  // namespace physics_test
