// The effects' nodes are made at start under this node; each frame compares the game's state
// with the last frame's and starts or moves the effects.
#include "game/presentation/WorldEffects.h"

#include <algorithm>
#include <cmath>

#include "engine/effects/ParticlePool.h"
#include "engine/loop/Engine.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/TextLabel.h"
#include "engine/scene/Scene.h"
#include "game/pickups/PowerupsMainController.h"
#include "game/player/ControllerScript.h"
#include "game/run/CollisionLayers.h"
#include "game/run/InGameScript.h"

namespace game {

namespace {

constexpr float kCoinTextSeconds = 0.7f;
constexpr float kFlashSeconds = 0.35f;

engine::ParticlePool* makePool(engine::Scene& scene, engine::SceneNode& parent, const char* name,
                               int capacity, engine::MeshShape shape) {
  engine::SceneNode& n = scene.createNode(name, &parent);
  auto& pool = n.addComponent<engine::ParticlePool>();
  pool.capacity = capacity;
  pool.shape = shape;
  return &pool;
}

}  // namespace

ENGINE_DEFINE_COMPONENT(WorldEffects)

void WorldEffects::describe(engine::TypeBuilder<WorldEffects>& t) {
  t.field<&WorldEffects::fFootfallInterval>("fFootfallInterval");
}

void WorldEffects::start() {
  engine::Scene& s = scene();
  player_ = s.find("Player");
  enemy_ = s.find("Enemy");
  camera_ = s.find("Main Camera");
  if (player_) {
    controller_ = player_->getComponent<ControllerScript>();
    run_ = player_->getComponent<InGameScript>();
    powerups_ = player_->getComponent<PowerupsMainController>();
  }
  sparkles_ = makePool(s, node(), "Sparkles", 48, engine::MeshShape::Box);
  dust_ = makePool(s, node(), "Dust", 48, engine::MeshShape::Sphere);
  debris_ = makePool(s, node(), "Debris", 40, engine::MeshShape::Box);

  coinText_ = &s.createNode("CoinText", &node());
  coinLabel_ = &coinText_->addComponent<engine::TextLabel>();
  coinLabel_->setText("+1");
  coinLabel_->setCharacterSize(3.0f);
  coinLabel_->setColor({1.0f, 0.86f, 0.2f});
  coinLabel_->setAnchor(engine::TextAnchor::MiddleCenter);
  coinLabel_->setVisible(false);

  aura_ = &s.createNode("MagnetAura", &node());
  auraMesh_ = &aura_->addComponent<engine::MeshRenderer>();
  auraMesh_->shape = engine::MeshShape::Sphere;
  auraMesh_->color = {0.4f, 0.75f, 1.0f};
  auraMesh_->alpha = 0.25f;
  auraMesh_->visible = false;

  glow_ = &s.createNode("SirenGlow", &node());
  glowMesh_ = &glow_->addComponent<engine::MeshRenderer>();
  glowMesh_->shape = engine::MeshShape::Cylinder;  // a flat disc
  glowMesh_->alpha = 0.18f;
  glowMesh_->visible = false;

  // The flash: a sheet over the HUD camera's whole view, blended, on the HUD's layer.
  if (engine::SceneNode* hud = s.findPath("HUDMainGroup/HUDCamera")) {
    engine::SceneNode& flash = s.createNode("CrashFlash", hud);
    flash.setLayer(layers::kHud);
    flash.setLocalPosition({0, 0, 2});
    flash.setLocalScale({400, 400, 0.01f});
    flashMesh_ = &flash.addComponent<engine::MeshRenderer>();
    flashMesh_->color = {1, 1, 1};
    flashMesh_->alpha = 0.0f;
  }
  if (powerups_) lastCoins_ = powerups_->getCurrencyUnits();
}

void WorldEffects::coinTaken(engine::Vec3 at) {
  ++coinsSeen_;
  engine::ParticlePool::Burst b;
  b.at = at;
  b.count = 10;
  b.color = {1.0f, 0.9f, 0.35f};
  b.speed = 22.0f;
  b.upward = 0.35f;
  b.gravity = 20.0f;
  b.size = 1.1f;
  b.grow = -1.4f;
  b.life = 0.45f;
  sparkles_->emit(b);
  coinText_->setPosition(at + engine::Vec3{4, 9, 0});
  coinLabel_->setVisible(true);
  coinTextAge_ = 0;
}

void WorldEffects::crashed(engine::Vec3 at) {
  ++crashesSeen_;
  engine::ParticlePool::Burst b;
  b.at = at + engine::Vec3{4, 3, 0};
  b.count = 24;
  b.color = {0.95f, 0.55f, 0.2f};
  b.speed = 30.0f;
  b.upward = 0.3f;
  b.gravity = 40.0f;
  b.size = 1.6f;
  b.grow = -1.0f;
  b.life = 0.8f;
  debris_->emit(b);
  b.count = 10;
  b.color = {0.5f, 0.5f, 0.52f};
  b.speed = 8.0f;
  b.upward = 0.8f;
  b.gravity = -2.0f;
  b.size = 3.0f;
  b.grow = 6.0f;
  b.life = 1.0f;
  b.alpha = 0.6f;
  dust_->emit(b);
  flashAge_ = 0;
}

void WorldEffects::update() {
  const float dt = engine().clock().frameDuration();
  time_ += dt;
  if (!player_) return;
  const engine::Vec3 runner = player_->position();
  const bool running = run_ && !run_->isGamePaused();

  if (powerups_) {
    const int32_t coins = powerups_->getCurrencyUnits();
    if (coins > lastCoins_) coinTaken(runner + engine::Vec3{2, 6, 0});
    lastCoins_ = coins;
  }

  const bool lost = run_ && run_->isEnergyZero();
  if (lost && !wasLost_) crashed(runner);
  wasLost_ = lost;

  if (controller_) {
    const bool inAir = controller_->bInAir;
    const engine::Vec3 feet{runner.x, runner.y - 0.4f, runner.z};
    engine::ParticlePool::Burst b;
    b.at = feet;
    b.color = {0.72f, 0.68f, 0.6f};
    b.alpha = 0.55f;
    b.upward = 0.6f;
    b.gravity = 0.0f;
    if (wasInAir_ && !inAir && running && !lost) {
      ++landingsSeen_;
      b.count = 12;
      b.speed = 14.0f;
      b.size = 1.4f;
      b.grow = 5.0f;
      b.life = 0.5f;
      dust_->emit(b);
    }
    wasInAir_ = inAir;
    footfallClock_ += dt;
    if (!inAir && running && !lost && footfallClock_ >= fFootfallInterval) {
      footfallClock_ = 0;
      b.at.x -= 1.5f;
      b.count = 2;
      b.speed = 4.0f;
      b.size = 0.9f;
      b.grow = 3.0f;
      b.life = 0.35f;
      dust_->emit(b);
    }
  }

  // "+1" rises and shrinks away, turned to face the main camera.
  if (coinLabel_->visible()) {
    coinTextAge_ += dt;
    if (coinTextAge_ >= kCoinTextSeconds) {
      coinLabel_->setVisible(false);
    } else {
      coinText_->setPosition(coinText_->position() + engine::Vec3{0, 9.0f * dt, 0});
      if (camera_) coinText_->setRotation(camera_->rotation());
      coinLabel_->setCharacterSize(3.0f * (1.0f - 0.5f * coinTextAge_ / kCoinTextSeconds));
    }
  }

  const bool magnet = powerups_ && running && powerups_->isPowerupActive(PowerUps::Magnetism);
  auraMesh_->visible = magnet;
  if (magnet) {
    const float pulse = 0.5f + 0.5f * static_cast<float>(std::sin(time_ * 6.0));
    const float size = 13.0f + 2.0f * pulse;
    aura_->setPosition(runner + engine::Vec3{0, 5, 0});
    aura_->setLocalScale({size, size * 1.2f, size});
    auraMesh_->alpha = 0.16f + 0.12f * pulse;
  }

  if (enemy_) {
    // Red and blue by turns, on the road under the car's light bar.
    const bool red = std::fmod(time_, 0.5) < 0.25;
    glowMesh_->visible = enemy_->activeInHierarchy();
    glowMesh_->color = red ? engine::Vec3{1.0f, 0.15f, 0.1f} : engine::Vec3{0.15f, 0.35f, 1.0f};
    const engine::Vec3 car = enemy_->position();
    glow_->setPosition({car.x - 10.0f, 0.1f, car.z});
    glow_->setLocalScale({24, 0.05f, 20});
  }

  if (flashMesh_) {
    flashAge_ += dt;
    flashMesh_->alpha =
        flashAge_ < kFlashSeconds ? 0.7f * (1.0f - flashAge_ / kFlashSeconds) : 0.0f;
  }
}

}  // namespace game
