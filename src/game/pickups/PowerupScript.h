// Behaviour of every currency and power-up pickup on the track: measures its distance to the
// runner each frame, reports a catch to the power-up controller, flies in and shrinks, hides,
// and puts itself away once the runner has passed it. The element generator places the
// pooled copies and calls initPowerupScript.
#pragma once

#include <cstdint>

#include "engine/math/Vec3.h"
#include "engine/scene/Component.h"
#include "game/pickups/PowerUps.h"

namespace engine {
class MeshRenderer;
}

namespace game {

class InGameScript;
class PowerupsMainController;

class PowerupScript : public engine::Component {
  ENGINE_COMPONENT(PowerupScript)

 public:
  PowerUps powerupType = PowerUps::Currency;
  int32_t frequency = 0;  // weight of this kind for the element generator
  engine::SceneNode* tPlayer = nullptr;
  int32_t PUState = 0;     // 0 lying on the track, 1 caught
  float StartTime = 0.0f;  // game time of the catch, seconds
  InGameScript* hInGameScript = nullptr;
  PowerupsMainController* hPowerupsMainController = nullptr;
  // Set once the pickup has been within 200 units of the runner: from then on it may go.
  bool bDestroyWhenFarFlag = false;
  engine::Vec3 v3DistanceVector{};
  float fCatchRadius = 200.0f;  // on the squared distance
  engine::Vec3 v3CurrencyLerpPosition{};

  static void describe(engine::TypeBuilder<PowerupScript>& t);
  void start() override;
  void update() override;
  virtual void initPowerupScript();

 private:
  void toggleMeshRender(bool bState);
  void findMeshes();
  // The children's mesh renderers listed for this kind: "Center", or "A_Crystal" and "Shadow".
  engine::MeshRenderer* meshes_[2] = {nullptr, nullptr};
  bool meshesFound_ = false;
  // Put away, or caught and hidden: nothing changes for it until it is placed again.
  bool done_ = false;

  // The runner and his run and power-up controllers were found in start.
  bool wired_ = false;
};

}  // namespace game
