// The game scene (assets/scenes/game.json) loaded headless with its own obstacle and pickup
// templates, the collision world, the virtual sound device and keys fed by the test, on a
// track drawn from the patches the test names.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/registerComponents.h"
#include "engine/audio/VirtualAudioDevice.h"
#include "engine/loop/Engine.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/LocalClock.h"
#include "engine/platform/Random.h"
#include "engine/scene/ContentLibrary.h"
#include "engine/scene/Scene.h"
#include "game/pickups/PowerupsMainController.h"
#include "game/player/ControllerScript.h"
#include "game/run/InGameScript.h"
#include "game/track/CheckPointsMain.h"
#include "game/track/ElementsGenerator.h"
#include "support/EngineFixture.h"

namespace elements_test {

// Hands the keys queued by the test to the engine at the top of the next frame.
class QueuedKeys : public engine::InputDevice {
 public:
  std::vector<engine::Key> pending;
  void poll(engine::Engine& e) override {
    for (engine::Key k : pending) {
      engine::InputEvent ev{engine::InputEvent::Type::KeyTap};
      ev.key = k;
      e.deliver(ev);
    }
    pending.clear();
  }
};

// Counts the contacts of the sensor node it sits on.
class ContactCounter : public engine::Component {
  ENGINE_COMPONENT_INLINE(ContactCounter)

 public:
  int contacts = 0;
  void onContactBegin(engine::SceneNode&) override { ++contacts; }
};

struct GameScene : ::testing::Test {
  testing_support::TempDir dir;
  engine::PhysicsWorld physics;
  engine::VirtualAudioDevice audio;
  QueuedKeys keys;
  std::unique_ptr<engine::Engine> engine;
  engine::SceneNode* playerNode = nullptr;
  game::InGameScript* run = nullptr;
  game::ControllerScript* player = nullptr;
  game::ElementsGenerator* generator = nullptr;
  game::PowerupsMainController* powerups = nullptr;
  game::CheckPointsMain* path = nullptr;
  ContactCounter* front = nullptr;
  ContactCounter* sides = nullptr;

  void TearDown() override {
    engine.reset();
    engine::LocalClock::reset();
    engine::Random::setSeedOverride(std::nullopt);
  }

  // Loads the scene over `patches` and runs its first frame (start, the menu state).
  void load(const std::vector<std::string>& patches) {
    engine::ComponentRegistry::global().add<ContactCounter>();
    app::registerGameComponents();
    const auto assets = engine::defaultAssetsDir();
    auto content = std::make_unique<engine::ContentLibrary>(assets / "templates");
    content->setAssetsDir(assets);
    engine = std::make_unique<engine::Engine>(std::move(content));
    engine->setPhysics(&physics);
    engine->setAudio(&audio);
    engine->setInputDevice(&keys);

    std::ifstream in(assets / "scenes" / "game.json");
    nlohmann::json scene = nlohmann::json::parse(in);
    for (auto& node : scene["nodes"])
      if (node["name"] == "Player")
        for (auto& c : node["components"])
          if (c["type"] == "PatchesRandomizer") c["patchesPrefabs"] = patches;
    engine->loadScene(dir.write("scene.json", scene.dump()));

    playerNode = engine->scene().find("Player");
    run = playerNode->getComponent<game::InGameScript>();
    player = playerNode->getComponent<game::ControllerScript>();
    generator = playerNode->getComponent<game::ElementsGenerator>();
    powerups = playerNode->getComponent<game::PowerupsMainController>();
    path = playerNode->getComponent<game::CheckPointsMain>();
    front = &engine->scene().find("PlayerFrontCollider")->addComponent<ContactCounter>();
    sides = &engine->scene().find("PlayerSidesCollider")->addComponent<ContactCounter>();
    frame();
  }

  // One physics step a frame.
  void frame() { engine->runFrame(0.02); }
  engine::Vec3 runner() const { return playerNode->position(); }
  int contacts() const { return front->contacts + sides->contacts; }
};

}  // namespace elements_test
