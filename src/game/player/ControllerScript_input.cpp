// What the player asks of the runner: the pause-button tap, swipes and keys (mapped to actions
// by RunnerInput), the one-slot queue and the end of a duck, checked every frame.
#include "engine/input/InputState.h"
#include "engine/loop/Engine.h"
#include "engine/platform/Log.h"
#include "engine/render/Camera.h"
#include "engine/scene/SceneNode.h"
#include "game/player/ControllerScript.h"
#include "game/player/RunnerInput.h"
#include "game/player/SwipeControls.h"
#include "game/run/InGameScript.h"

namespace game {

void ControllerScript::getClicks() {
  const engine::InputState& in = engine().input();
  if (!in.pointerReleased() || !controls.bMouseReleased || tHUDGroup->localPosition().z != 0.0f)
    return;
  // A stroke recognised in this very frame has not been read yet, but its release is no tap.
  if (swipeLogic->sSwipeDirection != SwipeDirection::Null) return;
  if (tapsPauseButton(in.pointerPosition(), HUDCamera->worldToScreenPoint(tPauseButton->position()),
                      in.screenWidth()))
    hInGameScript->pauseGame();
}

void ControllerScript::act(SwipeDirection action, bool lanesAllowed) {
  switch (action) {
    case SwipeDirection::Right:
      if (lanesAllowed) changeLane(1);
      return;
    case SwipeDirection::Left:
      if (lanesAllowed) changeLane(-1);
      return;
    default:
      break;
  }
  switch (respondTo(action, flight.bInAir, duck.bInDuck)) {
    case ActionResponse::TakeOff:
      flight.bJumpFlag = true;
      break;
    case ActionResponse::Queue:
      controls.queueAction(action);
      break;
    case ActionResponse::Duck:
      duckPlayer();
      break;
    case ActionResponse::Dive:
      flight.bDiveFlag = true;
      break;
    case ActionResponse::None:
      break;
  }
}

void ControllerScript::SwipeMovementControl() {
  switch (controls.takeQueued(flight.bInAir, duck.bInDuck)) {
    case SwipeDirection::Jump:
      flight.bJumpFlag = true;
      break;
    case SwipeDirection::Duck:
      duckPlayer();
      break;
    default:
      break;
  }

  const SwipeDirection d = swipeLogic->getSwipeDirection();
  if (d != SwipeDirection::Null) {
    controls.bMouseReleased = false;
    act(d, rules.laneSteering);
  }

  const engine::InputState& in = engine().input();
  if (in.pointerReleased()) controls.bMouseReleased = true;

  if (duck.readyToStand(isPlayingDuck())) {
    events_.raise(RunnerEvent::StoodUp);
    engine::Vec3 e = tPlayerRotation->localEulerAngles();
    tPlayerRotation->setLocalEulerAngles({e.x, e.y, 0.0f});
    engine::Vec3 sp = tBlobShadowPlane->localPosition();
    tBlobShadowPlane->setLocalPosition({0.0f, sp.y, sp.z});
    duck.bInDuck = false;
    scaleSensors(false);
    if (flight.bDiveFlag) return;
    engine::Log::print("Restore Front Collider Scale:::");
  }

  // Keys change lanes whatever the steering.
  act(keyAction(in), true);
}

}  // namespace game
