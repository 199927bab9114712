// A small scene for the chaser, siren light and follow camera: a "Player" whose runner and run
// controller are stand-ins the test steers (position, heading, air, pause, energy), a sound
// manager that records the chaser's requests, the "Enemy" with a real animator, and the
// "Main Camera". One frame of 0.02 s is one physics step.
#pragma once

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/registerComponents.h"
#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorController.h"
#include "game/chase/CameraController.h"
#include "game/chase/EnemyController.h"
#include "game/player/ControllerScript.h"
#include "game/presentation/SoundManager.h"
#include "game/run/InGameScript.h"
#include "support/EngineFixture.h"

namespace chase_test {

using engine::Vec3;

// The runner as the chaser and the camera see him: the test sets his heading (tCurrentAngle,
// degrees) and air state (bInAir); nothing of his own moves him.
struct Runner : game::ControllerScript {
  ENGINE_COMPONENT_INLINE(Runner)
 public:
  void start() override {}
  void update() override {}
  void fixedUpdate() override {}
};

// The run controller reduced to its pause flag and energy, which the test sets.
struct RunState : game::InGameScript {
  ENGINE_COMPONENT_INLINE(RunState)
 public:
  void onCreate() override {}
  void start() override {}
  void update() override {}
};

// Records the chaser's sound requests as "play siren", "stop siren", "play tyres".
struct Sound : game::SoundManager {
  ENGINE_COMPONENT_INLINE(Sound)
 public:
  std::vector<std::string> requests;
  void start() override {}
  void update() override {}
  void playSound(game::EnemySounds s) override {
    requests.push_back(s == game::EnemySounds::Siren ? "play siren" : "play tyres");
  }
  void stopSound(game::EnemySounds s) override {
    requests.push_back(s == game::EnemySounds::Siren ? "stop siren" : "stop tyres");
  }
  int count(const std::string& what) const {
    return static_cast<int>(std::count(requests.begin(), requests.end(), what));
  }
};

// Two states, "drive" (the default) and "attack", and the trigger "attack" between them.
inline std::shared_ptr<const engine::AnimatorController> carController() {
  nlohmann::json track = {{"node", "Car"}, {"property", "position"}, {"keys", {{0, {0, 0, 0}}}}};
  nlohmann::json c = {{"clips",
                       {{{"name", "drive"}, {"length", 1.0}, {"tracks", {track}}},
                        {{"name", "attack"}, {"length", 1.0}, {"tracks", {track}}}}},
                      {"states",
                       {{{"name", "drive"}, {"clip", "drive"}, {"loop", true}},
                        {{"name", "attack"}, {"clip", "attack"}}}},
                      {"triggers", {{{"name", "attack"}, {"state", "attack"}}}},
                      {"default", "drive"}};
  return engine::AnimatorController::parse(
      c, [](const std::string& at, const std::string& m) { ADD_FAILURE() << at << ": " << m; });
}

struct ChaseScene : testing_support::EngineFixture {
  engine::SceneNode* player = nullptr;
  engine::SceneNode* mesh = nullptr;
  engine::SceneNode* enemyNode = nullptr;
  engine::SceneNode* cameraNode = nullptr;
  Runner* runner = nullptr;
  RunState* run = nullptr;
  Sound* sound = nullptr;
  game::EnemyController* enemy = nullptr;
  game::CameraController* camera = nullptr;
  engine::Animator* animator = nullptr;

  void SetUp() override {
    EngineFixture::SetUp();
    app::registerGameComponents();
    sound = &scene().createNode("SoundManager").addComponent<Sound>();
    player = &scene().createNode("Player");
    player->setPosition({100.0f, 0.6f, 0.0f});
    auto& rotation = scene().createNode("PlayerRotation", player);
    mesh = &scene().createNode("PlayerMesh", &rotation);
    mesh->setLocalPosition({0.0f, 2.0f, 0.0f});
    runner = &player->addComponent<Runner>();
    run = &player->addComponent<RunState>();
    run->bGamePaused = false;

    enemyNode = &scene().createNode("Enemy");
    enemyNode->setPosition({60.0f, 0.6f, 0.0f});
    scene().createNode("Car", enemyNode);
    animator = &enemyNode->addComponent<engine::Animator>();
    animator->setController(carController());
    enemy = &enemyNode->addComponent<game::EnemyController>();
    enemy->anim = animator;

    cameraNode = &scene().createNode("Main Camera");
    cameraNode->setPosition({70.0f, 30.0f, 0.0f});
    cameraNode->setLocalEulerAngles({22.0f, 90.0f, 0.0f});
    camera = &cameraNode->addComponent<game::CameraController>();
    step();  // start-up
  }

  void step(int n = 1) { frames(n, 0.02); }
  float now() const { return engine->clock().time(); }
};

}  // namespace chase_test
