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
#include "game/player/PitsMainController.h"
#include "game/run/CollisionLayers.h"
#include "game/run/InGameScript.h"

namespace game {

namespace {

constexpr float kCoinTextSeconds = 0.7f;
// The taken coin flies up from where it was caught, face-on to the camera, shrinking and
// fading away within this many seconds.
constexpr float kTakenCoinSeconds = 0.35f;
constexpr float kTakenCoinSize = 4.2f;   // across at the start, world units (a coin's size)
constexpr float kTakenCoinRise = 14.0f;  // world units a second
// The "+1" stands this far to the coin's right on screen, world units, so the two read
// together as "coin +1" and the glyphs never sit on the coin.
constexpr float kCoinTextAside = 4.6f;
constexpr engine::Vec3 kCoinGold{1.0f, 0.82f, 0.2f};
constexpr engine::Vec3 kCoinRim{0.86f, 0.6f, 0.1f};
constexpr float kFlashSeconds = 0.2f;
// The flash's strength at its start: enough to read as a blow, not so much that the crash it
// lights up is washed out.
constexpr float kFlashAlpha = 0.4f;
constexpr double kPi = 3.14159265358979323846;

// The siren's glow on the road: two soft spots, world units (the car is about 8 wide).
constexpr float kGlowSize = 14.0f;  // across each spot
constexpr float kGlowAside = 4.5f;  // from the car's middle line to each spot's centre
constexpr float kGlowLift = 0.12f;  // above the road under the car, clear of the shadows
constexpr float kGlowAlpha = 0.4f;  // at the brightest beat
constexpr engine::Vec3 kGlowRed{1.0f, 0.12f, 0.08f};
constexpr engine::Vec3 kGlowBlue{0.12f, 0.3f, 1.0f};

// The lost view of a pit fall, world units: this far beyond the runner along the track, looking
// back, and at most this far from his middle, no higher than this over the street. Held at that
// height, the view would see him well over 100 away once he has sunk, where the game scene's fog
// (from 45 to 170) turns him and the shaft's dark walls to the sky's pale haze; so it goes down
// after him as he sinks, to where he keeps his colours and the car on the edge stays in sight.
constexpr float kPitViewAhead = 12.0f;
constexpr float kPitViewReach = 75.0f;
constexpr float kPitViewHeight = 80.0f;
// The lost view keeps what it shows this many degrees below the middle of the view: under the
// game-over panel (which covers the middle third) and above the bottom edge (the view is 60
// degrees high).
constexpr float kBelowPanel = 12.0f;
constexpr float kAboveBottom = 28.0f;
// Half the runner's height and the car's, world units: the points the lost view aims at.
constexpr float kRunnerMiddle = 4.0f;
constexpr float kCarMiddle = 2.0f;

using Burst = engine::ParticlePool::Burst;

// Turns a shape that faces +y (a spot, a disc) to face -z, the way back along a camera's view:
// with a camera's turn before it, the shape faces that camera.
const engine::Quat kUpToBack =
    engine::Quat::fromToRotation(engine::Vec3::up(), -engine::Vec3::forward());

// The look of each burst (where it starts is filled in when it is sent), in Burst's order:
// count, colour, alpha, speed, upward, gravity, size, grow, life.
// clang-format off
constexpr Burst kCoinSparkle{{}, 12, {1.0f, 0.93f, 0.55f}, 1.0f, 22.0f, 0.35f, 20.0f, 2.2f, -2.8f, 0.45f};
constexpr Burst kCrashDebris{{}, 24, {0.95f, 0.55f, 0.2f}, 1.0f, 30.0f, 0.3f, 40.0f, 1.6f, -1.0f, 0.8f};
constexpr Burst kCrashSmoke{{}, 10, {0.5f, 0.5f, 0.52f}, 0.6f, 8.0f, 0.8f, -2.0f, 3.0f, 6.0f, 1.0f};
constexpr Burst kLandingDust{{}, 12, {0.72f, 0.68f, 0.6f}, 0.55f, 14.0f, 0.6f, 0.0f, 1.4f, 5.0f, 0.5f};
constexpr Burst kFootfallDust{{}, 2, {0.72f, 0.68f, 0.6f}, 0.55f, 4.0f, 0.6f, 0.0f, 0.9f, 3.0f, 0.35f};
// clang-format on

void emitAt(engine::ParticlePool& pool, const Burst& look, engine::Vec3 at) {
  Burst b = look;
  b.at = at;
  pool.emit(b);
}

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
    pits_ = player_->getComponent<PitsMainController>();
  }
  // Soft round glints, turned to the camera every frame.
  sparkles_ = makePool(s, node(), "Sparkles", 48, engine::MeshShape::Spot);
  dust_ = makePool(s, node(), "Dust", 48, engine::MeshShape::Sphere);
  debris_ = makePool(s, node(), "Debris", 40, engine::MeshShape::Box);

  // The taken coin: a gold disc on a darker rim, its round face kept towards the camera.
  takenCoin_ = &s.createNode("TakenCoin", &node());
  const engine::Vec3 coinParts[2][2] = {{{1.0f, 0.3f, 1.0f}, kCoinRim},
                                        {{0.8f, 0.36f, 0.8f}, kCoinGold}};
  for (int part = 0; part < 2; ++part) {
    engine::SceneNode& n = s.createNode(part == 0 ? "Rim" : "Face", takenCoin_);
    n.setLocalScale(coinParts[part][0]);
    takenCoinMesh_[part] = &n.addComponent<engine::MeshRenderer>();
    takenCoinMesh_[part]->shape = engine::MeshShape::Cylinder;
    takenCoinMesh_[part]->color = coinParts[part][1];
    takenCoinMesh_[part]->shininess = 0.6f;
    takenCoinMesh_[part]->visible = false;
  }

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

  car_ = enemy_ ? enemy_->find("PoliceCar") : nullptr;
  for (int side = 0; side < 2; ++side) {
    glow_[side] = &s.createNode(side == 0 ? "SirenGlowRed" : "SirenGlowBlue", &node());
    glow_[side]->setLocalScale({kGlowSize, 1, kGlowSize});
    glowMesh_[side] = &glow_[side]->addComponent<engine::MeshRenderer>();
    glowMesh_[side]->shape = engine::MeshShape::Spot;
    glowMesh_[side]->color = side == 0 ? kGlowRed : kGlowBlue;
    glowMesh_[side]->shininess = 0;
    glowMesh_[side]->visible = false;
  }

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
  emitAt(*sparkles_, kCoinSparkle, at);
  takenCoinAt_ = at;
  // A coin the magnet pulls in is seen flying to the runner on its own; a second coin rising
  // from him at the same moment would make one catch look like two.
  const bool pulledIn = powerups_ && powerups_->isPowerupActive(PowerUps::Magnetism);
  if (!pulledIn) takenCoinAge_ = 0;
  coinText_->setPosition(at);
  coinLabel_->setVisible(true);
  coinTextAge_ = 0;
}

void WorldEffects::crashed(engine::Vec3 at) {
  ++crashesSeen_;
  emitAt(*debris_, kCrashDebris, at + engine::Vec3{4, 3, 0});
  emitAt(*dust_, kCrashSmoke, at + engine::Vec3{4, 3, 0});
  flashAge_ = 0;
}

float WorldEffects::tiltBelowPanel(engine::Vec3 eye, engine::Vec3 ahead) const {
  // Degrees below the level line of sight, for a point in front of the eye.
  auto below = [&](engine::Vec3 p) {
    const engine::Vec3 d = p - eye;
    const float along = std::max(engine::Vec3::dot(d, ahead), 1.0f);
    return static_cast<float>(std::atan2(-d.y, along) * 180.0 / kPi);
  };
  const float runner = below(player_->position() + engine::Vec3{0, kRunnerMiddle, 0});
  float highest = runner, lowest = runner;
  if (car_ && car_->activeInHierarchy()) {
    const float car = below(car_->position() + engine::Vec3{0, kCarMiddle, 0});
    // The car only where both fit between the panel and the bottom edge.
    if (std::fabs(car - runner) <= kAboveBottom - kBelowPanel) {
      highest = std::min(highest, car);
      lowest = std::max(lowest, car);
    }
  }
  return std::clamp(std::max(highest - kBelowPanel, lowest - kAboveBottom), -10.0f, 85.0f);
}

void WorldEffects::frameLostView(bool lost) {
  if (!controller_ || !camera_) return;
  const bool dropping = pits_ && pits_->isFallingInPit();
  if (!lost && !dropping && !controller_->flight.bInAir) {
    streetY_ = controller_->flight.fContactPointY;
    streetKnown_ = true;
  }
  if (!lost) return;
  // The runner's heading, as the follow camera takes it: he runs along (cos r, 0, sin r).
  const float r = controller_->getCurrentPlayerRotation();
  const float rad = static_cast<float>(r * kPi / 180.0);
  const engine::Vec3 heading{std::cos(rad), 0, std::sin(rad)};
  const engine::Vec3 angles = camera_->localEulerAngles();
  float yaw = angles.y;
  const float yawRad = static_cast<float>(yaw * kPi / 180.0);
  engine::Vec3 eye = camera_->position();
  engine::Vec3 ahead{std::sin(yawRad), 0, std::cos(yawRad)};
  if (dropping && streetKnown_) {
    const engine::Vec3 runner = player_->position();
    const float above = std::sqrt(kPitViewReach * kPitViewReach - kPitViewAhead * kPitViewAhead);
    eye = {runner.x + heading.x * kPitViewAhead,
           std::min(streetY_ + kPitViewHeight, runner.y + kRunnerMiddle + above),
           runner.z + heading.z * kPitViewAhead};
    ahead = -heading;
    yaw = 270.0f - r;  // facing back along the track
    camera_->setPosition(eye);
  }
  camera_->setLocalEulerAngles({tiltBelowPanel(eye, ahead), yaw, angles.z});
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
    const bool inAir = controller_->flight.bInAir;
    const engine::Vec3 feet{runner.x, runner.y - 0.4f, runner.z};
    if (wasInAir_ && !inAir && running && !lost) {
      ++landingsSeen_;
      emitAt(*dust_, kLandingDust, feet);
    }
    wasInAir_ = inAir;
    footfallClock_ += dt;
    if (!inAir && running && !lost && footfallClock_ >= fFootfallInterval) {
      footfallClock_ = 0;
      emitAt(*dust_, kFootfallDust, feet - engine::Vec3{1.5f, 0, 0});
    }
  }

  // Flat things face the main camera: the glints, the taken coin and the "+1".
  const engine::Quat view = camera_ ? camera_->rotation() : engine::Quat{};
  sparkles_->setFacing(view * kUpToBack);

  // The taken coin rises, shrinks and fades out quickly; "+1" rises beside it and shrinks away.
  if (takenCoinAge_ < kTakenCoinSeconds) {
    takenCoinAge_ += dt;
    const float t = std::min(takenCoinAge_ / kTakenCoinSeconds, 1.0f);
    const bool shown = t < 1.0f;
    const float size = kTakenCoinSize * (1.0f - 0.6f * t);
    takenCoin_->setPosition(takenCoinAt_ + engine::Vec3{0, kTakenCoinRise * takenCoinAge_, 0});
    takenCoin_->setRotation(view * kUpToBack);
    takenCoin_->setLocalScale({size, size, size});
    for (engine::MeshRenderer* m : takenCoinMesh_) {
      m->visible = shown;
      m->alpha = std::min(0.99f, 1.4f * (1.0f - t));
    }
  }
  if (coinLabel_->visible()) {
    coinTextAge_ += dt;
    if (coinTextAge_ >= kCoinTextSeconds) {
      coinLabel_->setVisible(false);
    } else {
      coinText_->setPosition(takenCoinAt_ + view * engine::Vec3::right() * kCoinTextAside +
                             engine::Vec3{0, 9.0f * coinTextAge_, 0});
      coinText_->setRotation(view);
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

  if (car_) {
    // The light bar throws red to one side of the car and blue to the other, by turns: each
    // spot swells and fades twice a second, the other side's at the opposite beat.
    const bool shown = car_->activeInHierarchy();
    const engine::Vec3 at = car_->position();
    // The car runs along its local x, so its local z lies across the road.
    const engine::Vec3 across = car_->forward();
    const float beat = static_cast<float>(std::sin(time_ * 4.0 * kPi));
    for (int side = 0; side < 2; ++side) {
      const float sign = side == 0 ? 1.0f : -1.0f;
      glowMesh_[side]->visible = shown;
      glowMesh_[side]->alpha = kGlowAlpha * std::max(0.0f, sign * beat);
      glow_[side]->setPosition(at + across * (sign * kGlowAside) + engine::Vec3{0, kGlowLift, 0});
    }
  }

  frameLostView(lost);

  if (flashMesh_) {
    flashAge_ += dt;
    flashMesh_->alpha =
        flashAge_ < kFlashSeconds ? kFlashAlpha * (1.0f - flashAge_ / kFlashSeconds) : 0.0f;
  }
}

}  // namespace game
