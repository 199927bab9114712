// Pieces of the element generator tests: a generator whose random draws a test can script and
// whose inner operations it can call, a power-up controller whose answer the test sets, inert
// pickups, and a scene on "Player" over hand-made patches with element templates of chosen
// frequencies, all written to a temp folder.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/registerComponents.h"
#include "engine/loop/Engine.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/LocalClock.h"
#include "engine/platform/Random.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/ContentLibrary.h"
#include "engine/scene/Scene.h"
#include "game/pickups/PowerupScript.h"
#include "game/pickups/PowerupsMainController.h"
#include "game/run/InGameScript.h"
#include "game/track/CheckPointsMain.h"
#include "game/track/ElementsGenerator.h"
#include "game/track/TrackFixtures.h"
#include "support/EngineFixture.h"

namespace elements_test {

using engine::Vec3;

// The generator with its inner operations in reach and its draws scriptable: queued values
// come first; once a queue is empty the shared generator answers and the overdraw is counted.
class ScriptedGenerator : public game::ElementsGenerator {
  ENGINE_COMPONENT_INLINE(ScriptedGenerator)

 public:
  std::deque<int> ints;
  std::deque<float> units;
  int intsPastScript = 0;
  int unitDraws = 0;
  // True: frames do not fill (the start fill still runs).
  bool holdFills = false;

  // The content fields, which a derived type lists again.
  static void describe(engine::TypeBuilder<ScriptedGenerator>& t) {
    t.field<&ScriptedGenerator::obstaclePrefabs>("obstaclePrefabs")
        .field<&ScriptedGenerator::powerupPrefabs>("powerupPrefabs")
        .field<&ScriptedGenerator::currencyPrefab>("currencyPrefab");
  }

  using ElementsGenerator::generateElements;
  using ElementsGenerator::getHitInfo;
  using ElementsGenerator::getPosition;
  using ElementsGenerator::getRandomElement;
  using ElementsGenerator::instantiateElement;

  void update() override {
    if (!holdFills) ElementsGenerator::update();
  }

 protected:
  int drawRange(int min, int max) override {
    if (!ints.empty()) {
      const int v = ints.front();
      ints.pop_front();
      return v;
    }
    ++intsPastScript;
    return ElementsGenerator::drawRange(min, max);
  }
  float drawUnit() override {
    ++unitDraws;
    if (!units.empty()) {
      const float v = units.front();
      units.pop_front();
      return v;
    }
    return ElementsGenerator::drawUnit();
  }
};

// Answers isPowerupActive() as the test says; otherwise idle.
class TestPowerups : public game::PowerupsMainController {
  ENGINE_COMPONENT_INLINE(TestPowerups)

 public:
  bool active = false;
  int asked = 0;
  using game::PowerupsMainController::isPowerupActive;
  void start() override {}
  void fixedUpdate() override {}
  bool isPowerupActive() const override {
    ++const_cast<TestPowerups*>(this)->asked;
    return active;
  }
};

// A run that stays in the menu: pickups on the track neither measure nor move.
class MenuRun : public game::InGameScript {
  ENGINE_COMPONENT_INLINE(MenuRun)

 public:
  void onCreate() override {}
  void start() override {}
  void update() override {}
  bool isGamePaused() const override { return true; }
};

inline void registerElementsTestTypes() {
  app::registerGameComponents();
  auto& registry = engine::ComponentRegistry::global();
  registry.add<ScriptedGenerator>();
  registry.add<TestPowerups>();
  registry.add<MenuRun>();
  registry.setExecutionOrder("ScriptedGenerator", -40);
}

// A ground box on layer `layer` whose top is at `top`, over patch-local x from `from` to `to`.
inline nlohmann::json groundBox(float from, float to, float top, int layer = 9) {
  return {{"name", "Ground"},
          {"layer", layer},
          {"components",
           {{{"type", "BoxCollider"},
             {"center", {(from + to) / 2.0f, top - 1.0f, 0.0f}},
             {"size", {to - from, 2.0f, 80.0f}}}}}};
}

// A patch whose path runs straight at `degrees` for 3000, over the ground pieces given.
inline nlohmann::json patchOver(const std::vector<nlohmann::json>& ground, float degrees = 0.0f) {
  nlohmann::json patch = track_test::patchTemplate(track_test::straightRecord(degrees), 3000.0f);
  for (const auto& g : ground) patch["children"].push_back(g);
  return patch;
}

// Frequencies of the four test templates.
struct Frequencies {
  int single = 1;
  int multi = 1;
  int magnet = 1;
  int coin = 1;
};

// Entries of the test table: obstacles first, then the magnet, then the coin.
enum Entry { kSingle = 0, kMulti = 1, kMagnet = 2, kCoin = 3 };

struct ElementsFixture : ::testing::Test {
  testing_support::TempDir dir;
  engine::PhysicsWorld physics;
  std::unique_ptr<engine::Engine> engine;
  engine::SceneNode* player = nullptr;
  ScriptedGenerator* generator = nullptr;
  TestPowerups* powerups = nullptr;
  game::CheckPointsMain* path = nullptr;

  void SetUp() override {
    registerElementsTestTypes();
    engine::Random::setSeedOverride(std::nullopt);
    engine::LocalClock::setSource([] { return engine::LocalTime{10, 20, 30}; });
    engine = std::make_unique<engine::Engine>(
        std::make_unique<engine::ContentLibrary>(dir.path() / "templates"));
    engine->setPhysics(&physics);
  }
  void TearDown() override {
    engine.reset();
    engine::LocalClock::reset();
  }

  void writeTemplate(const std::string& resource, const nlohmann::json& j) {
    dir.write("templates/" + resource + ".json", j.dump());
  }

  void writeElements(Frequencies f) {
    auto obstacle = [](const char* name, int kind, int frequency) {
      return nlohmann::json{
          {"name", name},
          {"layer", 10},
          {"components",
           {{{"type", "ObstacleScript"}, {"obstacleAreaType", kind}, {"frequency", frequency}},
            {{"type", "BoxCollider"}, {"size", {2, 4, 10}}}}}};
    };
    auto mesh = [](const char* name) {
      return nlohmann::json{{"name", name}, {"components", {{{"type", "MeshRenderer"}}}}};
    };
    writeTemplate("test/single", obstacle("Single", 0, f.single));
    writeTemplate("test/multi", obstacle("Multi", 1, f.multi));
    writeTemplate(
        "test/magnet",
        {{"name", "Magnet"},
         {"components", {{{"type", "PowerupScript"}, {"powerupType", 0}, {"frequency", f.magnet}}}},
         {"children", {mesh("Center")}}});
    writeTemplate(
        "test/coin",
        {{"name", "Coin"},
         {"components", {{{"type", "PowerupScript"}, {"powerupType", 1}, {"frequency", f.coin}}}},
         {"children", {mesh("A_Crystal"), mesh("Shadow")}}});
  }

  // Loads "Player" with the track over `patch` (every patch a copy of it) and the generator
  // over the four test templates; `beforeStart` runs before the first frame.
  void load(Frequencies f, const nlohmann::json& patch,
            const std::function<void()>& beforeStart = {}) {
    writeElements(f);
    writeTemplate("patches/test", patch);
    nlohmann::json content = {
        {"nodes",
         {{{"name", "Player"},
           {"components",
            {{{"type", "MenuRun"}},
             {{"type", "CheckPointsMain"}},
             {{"type", "PatchesRandomizer"}, {"patchesPrefabs", {"patches/test"}}},
             {{"type", "ScriptedGenerator"},
              {"obstaclePrefabs", {"test/single", "test/multi"}},
              {"powerupPrefabs", {"test/magnet"}},
              {"currencyPrefab", "test/coin"}},
             {{"type", "TestPowerups"}}}}},
          {{"name", "PFHandlesGroup"}}}}};
    engine->loadScene(dir.write("scene.json", content.dump()));
    player = engine->scene().find("Player");
    generator = player->getComponent<ScriptedGenerator>();
    powerups = player->getComponent<TestPowerups>();
    path = player->getComponent<game::CheckPointsMain>();
    if (beforeStart) beforeStart();
    frame();
  }

  void frame() { engine->runFrame(1.0 / 60.0); }

  std::vector<engine::SceneNode*>& pool(int entry) {
    return generator->elements[static_cast<size_t>(entry)].tPrefabHandle;
  }
  // Every pool copy's position, to tell afterwards which ones were placed.
  std::map<engine::SceneNode*, Vec3> positions() {
    std::map<engine::SceneNode*, Vec3> all;
    for (auto& e : generator->elements)
      for (engine::SceneNode* n : e.tPrefabHandle) all[n] = n->position();
    return all;
  }
  // The copies of `entry` that moved since `before`, by world x.
  std::vector<engine::SceneNode*> movedSince(const std::map<engine::SceneNode*, Vec3>& before,
                                             int entry) {
    std::vector<engine::SceneNode*> moved;
    for (engine::SceneNode* n : pool(entry))
      if (Vec3::distance(before.at(n), n->position()) > 1e-4f) moved.push_back(n);
    std::stable_sort(moved.begin(), moved.end(), [](engine::SceneNode* a, engine::SceneNode* b) {
      return a->position().x < b->position().x;
    });
    return moved;
  }
  static bool waiting(const engine::SceneNode* n) {
    return Vec3::distance(n->position(), {-100.0f, 0.0f, 0.0f}) < 1e-4f;
  }
};

}  // namespace elements_test
