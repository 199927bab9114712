// The game scene (assets/scenes/game.json) loaded headless with the collision world and the
// virtual sound device, on a track of hand-made straight patches written to a temp folder, with
// input fed frame by frame, obstacles placed by the test, and recording stand-ins for the
// chaser and the camera.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "app/registerComponents.h"
#include "engine/animation/Animator.h"
#include "engine/audio/VirtualAudioDevice.h"
#include "engine/loop/Engine.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/ContentLibrary.h"
#include "game/chase/CameraController.h"
#include "game/chase/EnemyController.h"
#include "game/player/ControllerScript.h"
#include "game/player/PitsMainController.h"
#include "game/player/PlayerFrontColliderScript.h"
#include "game/player/PlayerSidesColliderScript.h"
#include "game/run/InGameScript.h"
#include "support/EngineFixture.h"

namespace player_test {

using engine::Vec3;

// The chaser's answer to a stumble is set by the test; calls are counted.
class TestChaser : public game::EnemyController {
  ENGINE_COMPONENT_INLINE(TestChaser)

 public:
  bool close = false;  // answer of processStumble
  int stumbles = 0;
  int catches = 0;
  int launches = 0;
  void launchEnemy() override { ++launches; }
  bool processStumble() override {
    ++stumbles;
    return close;
  }
  void playDeathAnimation() override { ++catches; }
};

class TestCamera : public game::CameraController {
  ENGINE_COMPONENT_INLINE(TestCamera)

 public:
  std::vector<int> shakes;
  void setCameraShakeImpulseValue(int v) override { shakes.push_back(v); }
};

// Hands events queued by the test to the engine at the top of the next frame.
class QueuedInput : public engine::InputDevice {
 public:
  std::vector<engine::InputEvent> pending;
  void poll(engine::Engine& e) override {
    for (const auto& ev : pending) e.deliver(ev);
    pending.clear();
  }
};

// A straight patch along +x: 53 record points 60 apart (real points 0..3000), and ground on
// layer 9 as boxes whose top is at y 0, covering the x ranges given (patch-local).
inline nlohmann::json straightPatch(const std::vector<std::pair<float, float>>& groundRanges) {
  nlohmann::json pts = nlohmann::json::array();
  for (int i = 0; i < 53; ++i) pts.push_back({60.0f * static_cast<float>(i - 1), 0.0f, 0.0f});
  nlohmann::json children = nlohmann::json::array();
  int n = 0;
  for (auto [from, to] : groundRanges)
    children.push_back({{"name", "Ground" + std::to_string(n++)},
                        {"layer", 9},
                        {"components",
                         {{{"type", "BoxCollider"},
                           {"center", {(from + to) / 2, -1.0f, 0.0f}},
                           {"size", {to - from, 2.0f, 80.0f}}}}}});
  children.push_back({{"name", "CheckPoints"},
                      {"components",
                       {{{"type", "PathLineDrawer"},
                         {"Parameterized_CPPositions", pts},
                         {"fPathLength", 3000.0f}}}}});
  return {{"name", "Patch"}, {"children", children}};
}

inline void registerPlayerTestTypes() {
  app::registerGameComponents();
}

struct PlayerScene : ::testing::Test {
  testing_support::TempDir dir;
  engine::PhysicsWorld physics;
  engine::VirtualAudioDevice audio;
  std::unique_ptr<engine::Engine> engine;
  QueuedInput input;

  game::InGameScript* run = nullptr;
  game::ControllerScript* player = nullptr;
  game::PitsMainController* pits = nullptr;
  game::PlayerFrontColliderScript* front = nullptr;
  game::PlayerSidesColliderScript* sides = nullptr;
  engine::Animator* animator = nullptr;
  TestChaser* chaser = nullptr;
  TestCamera* camera = nullptr;

  // Ground over the whole patch.
  void SetUp() override { SetUp({{-200.0f, 3200.0f}}); }

  // Loads the game scene on patches with ground over `ranges`, runs its first frame (start
  // and the menu state) and puts the test stand-ins in place.
  void SetUp(const std::vector<std::pair<float, float>>& ranges) {
    registerPlayerTestTypes();
    // Every template of the game, plus a straight test patch the runner gets instead of them.
    std::filesystem::copy(engine::defaultAssetsDir() / "templates", dir.path() / "templates",
                          std::filesystem::copy_options::recursive);
    dir.write("templates/patches/test_patch.json", straightPatch(ranges).dump());
    auto content = std::make_unique<engine::ContentLibrary>(dir.path() / "templates");
    content->setAssetsDir(engine::defaultAssetsDir());
    engine = std::make_unique<engine::Engine>(std::move(content));
    engine->setPhysics(&physics);
    engine->setAudio(&audio);
    engine->setInputDevice(&input);

    std::ifstream in(engine::defaultAssetsDir() / "scenes" / "game.json");
    nlohmann::json scene = nlohmann::json::parse(in);
    for (auto& node : scene["nodes"])
      if (node["name"] == "Player")
        for (auto& c : node["components"]) {
          if (c["type"] == "PatchesRandomizer") c["patchesPrefabs"] = {"patches/test_patch"};
          // No elements: the runner meets only what a test puts in his way.
          if (c["type"] == "ElementsGenerator") c = {{"type", "ElementsGenerator"}};
        }
    engine->loadScene(dir.write("scene.json", scene.dump()));

    engine::SceneNode* p = engine->scene().find("Player");
    run = p->getComponent<game::InGameScript>();
    player = p->getComponent<game::ControllerScript>();
    pits = p->getComponent<game::PitsMainController>();
    front = engine->scene()
                .find("PlayerFrontCollider")
                ->getComponent<game::PlayerFrontColliderScript>();
    sides = engine->scene()
                .find("PlayerSidesCollider")
                ->getComponent<game::PlayerSidesColliderScript>();
    frame();
    animator = player->aPlayer;
    chaser = &engine->scene().find("Enemy")->addComponent<TestChaser>();
    camera = &engine->scene().find("Main Camera")->addComponent<TestCamera>();
    player->hEnemyController = chaser;
    player->hCameraController = camera;
    run->hCameraController = camera;
  }

  // One frame of `seconds`; 0.02 runs exactly one physics step.
  void frame(double seconds = 0.02) { engine->runFrame(seconds); }
  void frames(int n, double seconds = 0.02) {
    for (int i = 0; i < n; ++i) frame(seconds);
  }
  void launch() { run->launchGame(); }
  // Runs steps until `done` holds (at most `limit`); returns the number run.
  template <class Pred>
  int stepsUntil(Pred done, int limit = 2000) {
    int n = 0;
    while (!done() && n < limit) {
      frame();
      ++n;
    }
    return n;
  }

  void key(engine::Key k) {
    engine::InputEvent e{engine::InputEvent::Type::KeyTap};
    e.key = k;
    input.pending.push_back(e);
  }
  void pointer(engine::InputEvent::Type type, float x, float y) {
    engine::InputEvent e{type};
    e.x = x;
    e.y = y;
    input.pending.push_back(e);
  }

  // An obstacle box on layer 10: `low` corner and `high` corner in world space.
  engine::SceneNode& obstacle(Vec3 low, Vec3 high) {
    auto& n = engine->scene().createNode("Obstacle");
    n.setLayer(10);
    n.setPosition((low + high) / 2.0f);
    auto& box = n.addComponent<engine::BoxCollider>();
    box.size = high - low;
    return n;
  }

  Vec3 runnerPosition() const { return player->tPlayer->position(); }
};

}  // namespace player_test
