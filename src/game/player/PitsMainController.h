// The pit controller on "Player": once the player controller confirms a pit it records the
// fall's start for the forward-speed rule and drains the energy every unpaused frame until the
// run is lost.
#pragma once

#include <cstdint>

#include "engine/scene/Component.h"

namespace game {

class ControllerScript;
class InGameScript;

// One frame's pit drain: trunc(energy / 10 + frameSeconds * 100) in single precision, and at
// least 1 while energy is left, so that short frames still end the run.
int32_t pitDrain(int32_t energy, float frameSeconds);

class PitsMainController : public engine::Component {
  ENGINE_COMPONENT(PitsMainController)

 public:
  // A pit fall has begun; never reset within a scene.
  bool bPitFallingStart = false;
  InGameScript* hInGameScript = nullptr;
  ControllerScript* hControllerScript = nullptr;

  static void describe(engine::TypeBuilder<PitsMainController>& t);

  void start() override;
  void update() override;
  // Starts the pit fall.
  virtual void setPitValues();
  virtual bool isFallingInPit();

 private:
  // The run controller and the runner were found in start.
  bool wired_ = false;
};

}  // namespace game
