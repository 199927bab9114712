// The runner's duck: the slide, the halved sensors and the shortest duck time; the frame
// routine in ControllerScript_input.cpp ends it.
#include "engine/animation/Animator.h"
#include "engine/platform/Log.h"
#include "engine/scene/SceneNode.h"
#include "game/player/ControllerScript.h"
#include "game/player/RunnerMotion.h"
#include "game/run/InGameScript.h"

namespace game {

void ControllerScript::scaleSensors(bool halved) {
  tFrontCollider->setLocalScale(duck.frontScale(halved));
  tPlayerSidesCollider->setLocalScale(duck.sidesScale(halved));
}

void ControllerScript::duckPlayer() {
  duck.begin();
  events_.raise(RunnerEvent::Ducked);
  aPlayer->setSpeed(1.4f);
  aPlayer->crossFade(states_.slide, 0.1f);
  scaleSensors(true);
  engine::Log::print(":::Small Collider scale:");
  cancelInvokes();
  invoke("finishduck", kMinimumDuckSeconds, [this] { finishduck(); });
}

bool ControllerScript::isPlayingDuck() {
  if (hInGameScript->isEnergyZero()) return false;
  return aPlayer->isInState(states_.slide);
}

void ControllerScript::finishduck() {
  duck.finishduck();
}

}  // namespace game
