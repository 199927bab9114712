// The drain is computed in single precision and truncated; below 1 while energy is left (frames
// shorter than 10 ms near the end) it takes 1, or the run would never end.
#include "game/player/PitsMainController.h"

#include "engine/loop/Engine.h"
#include "engine/platform/Log.h"
#include "engine/scene/Wiring.h"
#include "game/player/ControllerScript.h"
#include "game/run/InGameScript.h"

namespace game {

ENGINE_DEFINE_COMPONENT(PitsMainController)

int32_t pitDrain(int32_t energy, float frameSeconds) {
  // Energy 100 and a frame of 0.025 s give 10 + 2.5, cut to 12. Energy 5 and 0.004 s give 0.9, cut
  // to 0 and raised to 1.
  const float raw = static_cast<float>(energy) / 10.0f + frameSeconds * 100.0f;
  const int32_t drain = static_cast<int32_t>(raw);
  return (energy > 0 && drain < 1) ? 1 : drain;
}

void PitsMainController::describe(engine::TypeBuilder<PitsMainController>& t) {
  t.field<&PitsMainController::bPitFallingStart>("bPitFallingStart")
      .field<&PitsMainController::hInGameScript>("hInGameScript")
      .field<&PitsMainController::hControllerScript>("hControllerScript");
}

void PitsMainController::start() {
  bPitFallingStart = false;
  engine::Wiring need(*this, "pits do nothing");
  hInGameScript = need.own<InGameScript>();
  hControllerScript = need.own<ControllerScript>();
  // If either component is missing, update and setPitValues return early, so bPitFallingStart
  // stays false.
  wired_ = need.complete();
}

void PitsMainController::update() {
  if (!wired_ || hInGameScript->isGamePaused() || !bPitFallingStart) return;
  // The tenth is taken from the energy left now, so the drain slows as it shrinks, while the time
  // part stays.
  hInGameScript->decrementEnergy(
      pitDrain(hInGameScript->getCurrentEnergy(), engine().clock().deltaTime()));
}

// Hands the controller the time and forward speed at the start of the fall. Another call would
// record both anew, so callers should check isFallingInPit first.
void PitsMainController::setPitValues() {
  if (!wired_) return;
  bPitFallingStart = true;
  hControllerScript->setPitFallLerpValue(engine().clock().time());
  hControllerScript->setPitFallForwardSpeed(hControllerScript->getCurrentForwardSpeed());
  engine::Log::print("Fell in a Pit");
}

bool PitsMainController::isFallingInPit() {
  return bPitFallingStart;
}

}  // namespace game
