// The run's visible reactions on "WorldEffects": a sparkle of soft glints, the coin flying up
// face-on and fading, and a rising "+1" beside it where a coin is taken, an aura around the runner
// while the magnet runs, dust at his footfalls and a cloud when he lands, a burst of debris and a
// short white flash at a crash, and the police car's siren glowing red and blue on the road at its
// sides. It only watches the game (the coin count, the magnet, the runner's air state, the energy)
// and draws with pooled particles and a few nodes of its own, made at start; it changes nothing the
// game reads and draws no shared random numbers, so seeded runs stay as they were.
#pragma once

#include <cstdint>

#include "engine/math/Vec3.h"
#include "engine/scene/Component.h"

namespace engine {
class MeshRenderer;
class ParticlePool;
class TextLabel;
}  // namespace engine

namespace game {

class ControllerScript;
class InGameScript;
class PitsMainController;
class PowerupsMainController;

class WorldEffects : public engine::Component {
  ENGINE_COMPONENT(WorldEffects)

 public:
  // Seconds between two footfalls' dust while the runner is on the ground.
  float fFootfallInterval = 0.3f;

  static void describe(engine::TypeBuilder<WorldEffects>& t);
  void start() override;
  void update() override;

  // What happened since the last frame, for tests.
  int coinsSeen() const { return coinsSeen_; }
  int crashesSeen() const { return crashesSeen_; }
  int landingsSeen() const { return landingsSeen_; }

 private:
  void coinTaken(engine::Vec3 at);
  void crashed(engine::Vec3 at);
  // When a run is lost the follow camera looks down at the runner from behind and above him,
  // which puts him and the police car in the middle of the screen, behind the game-over panel;
  // after a fall into a pit it even sinks under the street with him. The drawn view is framed
  // anew every frame instead: after a crash from where the camera stands, tilted so that the
  // runner and the car show below the panel; after a pit fall from over the pit, looking
  // back at its edge, with the car stopped there and the runner down in the dark shaft, the view
  // going down after him as he sinks so that the fog does not bleach him. The camera's
  // next physics step places it afresh from the game's own numbers, so the game sees no change.
  void frameLostView(bool lost);
  // The camera's downward tilt, degrees, that shows the runner (and, when they fit together,
  // the car) in the lower part of the screen, from `eye` looking along the level `ahead`.
  float tiltBelowPanel(engine::Vec3 eye, engine::Vec3 ahead) const;

  engine::SceneNode* player_ = nullptr;
  engine::SceneNode* enemy_ = nullptr;
  engine::SceneNode* camera_ = nullptr;
  ControllerScript* controller_ = nullptr;
  InGameScript* run_ = nullptr;
  PowerupsMainController* powerups_ = nullptr;
  PitsMainController* pits_ = nullptr;
  engine::ParticlePool* sparkles_ = nullptr;
  engine::ParticlePool* dust_ = nullptr;
  engine::ParticlePool* debris_ = nullptr;
  engine::SceneNode* takenCoin_ = nullptr;
  engine::MeshRenderer* takenCoinMesh_[2] = {nullptr, nullptr};  // rim, face
  engine::Vec3 takenCoinAt_{};
  float takenCoinAge_ = 1e9f;  // seconds since the last coin was taken
  engine::SceneNode* coinText_ = nullptr;
  engine::TextLabel* coinLabel_ = nullptr;
  engine::SceneNode* aura_ = nullptr;
  engine::MeshRenderer* auraMesh_ = nullptr;
  engine::SceneNode* car_ = nullptr;                 // "Enemy/PoliceCar"
  engine::SceneNode* glow_[2] = {nullptr, nullptr};  // red side, blue side
  engine::MeshRenderer* glowMesh_[2] = {nullptr, nullptr};
  engine::MeshRenderer* flashMesh_ = nullptr;

  int32_t lastCoins_ = 0;
  bool wasInAir_ = false;
  bool wasLost_ = false;
  float streetY_ = 0;  // the ground under the runner when he last stood on the street
  bool streetKnown_ = false;
  float footfallClock_ = 0;
  float coinTextAge_ = 1e9f;  // seconds since the last "+1"
  float flashAge_ = 1e9f;     // seconds since the crash flash
  double time_ = 0;
  int coinsSeen_ = 0, crashesSeen_ = 0, landingsSeen_ = 0;
};

}  // namespace game
