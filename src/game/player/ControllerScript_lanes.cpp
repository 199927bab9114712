// The runner's lanes: a lane change and its strafe animation, the run again on arrival, and the
// steering input the motion step heads for (the target lane, or the tilt).
#include "engine/animation/Animator.h"
#include "engine/input/InputState.h"
#include "engine/loop/Engine.h"
#include "engine/platform/Application.h"
#include "game/player/ControllerScript.h"
#include "game/player/RunnerInput.h"
#include "game/run/InGameScript.h"

namespace game {

void ControllerScript::changeLane(int step) {
  if (!lanes.changeLane(step)) return;
  strafePlayer(step > 0 ? StrafeDirection::right : StrafeDirection::left);
}

void ControllerScript::strafePlayer(StrafeDirection strafeDirection) {
  const engine::AnimatorStateId side =
      strafeDirection == StrafeDirection::left ? states_.left : states_.right;
  if (isInAir()) {
    aPlayer->setSpeed(2.0f);
    aPlayer->play(side);
    aPlayer->crossFade(states_.glide, 0.5f);
  } else {
    aPlayer->setSpeed(1.75f);
    aPlayer->crossFade(side, 0.01f);
  }
}

void ControllerScript::switchStrafeToSprint() {
  if (!hInGameScript->isEnergyZero() && !isInAir()) aPlayer->crossFade(states_.run, 0.1f);
}

float ControllerScript::getLeftRightInput() {
  if (rules.laneSteering) return static_cast<float>(lanes.iLanePosition);
  return tiltSteering(engine().input(), engine::Application::isEditor());
}

}  // namespace game
