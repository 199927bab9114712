// What the player does to the runner: the pause-button tap, swipes, keys and the one-slot
// queue, lane changes and their animation, ducks, and the flight of jumps and dives.
#include "engine/animation/Animator.h"
#include "engine/input/InputState.h"
#include "engine/loop/Engine.h"
#include "engine/platform/Application.h"
#include "engine/platform/Log.h"
#include "engine/render/Camera.h"
#include "engine/scene/SceneNode.h"
#include "game/player/ControllerScript.h"
#include "game/player/RunnerMotion.h"
#include "game/player/SwipeControls.h"
#include "game/presentation/MenuScript.h"
#include "game/presentation/SoundManager.h"
#include "game/run/InGameScript.h"

namespace game {

namespace {
const char* strafeStateName(StrafeDirection d) {
  return d == StrafeDirection::left ? "left" : "right";
}
}  // namespace

// Must see a swipe's release before SwipeMovementControl does: that method clears bMouseReleased
// when it reads a swipe and sets it again on release, so running after it would let the end of a
// swipe count as a tap.
void ControllerScript::getClicks() {
  const engine::InputState& in = engine().input();
  if (!in.pointerReleased() || !bMouseReleased || tHUDGroup->localPosition().z != 0.0f) return;
  // A stroke recognised in this very frame has not been read yet, but its release is no tap.
  if (swipeLogic->sSwipeDirection != SwipeDirection::Null) return;
  // The tap area is a square a sixth of the screen width, centred on the button. At width 1080 the
  // side is 180, so it reaches from 90 pixels below the centre up to, but not including, 90 above.
  const int side = in.screenWidth() / 6;
  const engine::Vec3 c = HUDCamera->worldToScreenPoint(tPauseButton->position());
  const float left = c.x - static_cast<float>(side / 2);
  const float bottom = c.y - static_cast<float>(side / 2);
  const engine::Vec2 p = in.pointerPosition();
  if (p.x >= left && p.x < left + static_cast<float>(side) && p.y >= bottom &&
      p.y < bottom + static_cast<float>(side))
    hInGameScript->pauseGame();
}

// There is one slot: a later action overwrites a waiting one.
void ControllerScript::queueAction(SwipeDirection action) {
  directionQueue = action;
  bDirectionQueueFlag = true;
}

void ControllerScript::changeLane(int step) {
  // With steps of 1 and -1 this keeps the lane within -1 to 1. From lane 0 a step of 1 gives 1, a
  // second is ignored, and a step of -1 leads back to 0.
  if (iLanePosition == step) return;
  iLastLanePosition = iLanePosition;
  iLanePosition += step;
  strafePlayer(step > 0 ? StrafeDirection::right : StrafeDirection::left);
}

void ControllerScript::SwipeMovementControl() {
  // The queue is served before new input is read, so an action queued below waits at least until
  // the next call. A jump waits for the ground, a duck for the end of the current one.
  if (bDirectionQueueFlag) {
    if (!bInAir && directionQueue == SwipeDirection::Jump) {
      bDirectionQueueFlag = false;
      bJumpFlag = true;
    } else if (directionQueue == SwipeDirection::Duck && !bInDuck) {
      duckPlayer();
      bDirectionQueueFlag = false;
    }
  }

  const SwipeDirection d = swipeLogic->getSwipeDirection();
  if (d != SwipeDirection::Null) {
    bMouseReleased = false;
    switch (d) {
      case SwipeDirection::Duck:
        if (bInDuck)
          queueAction(SwipeDirection::Duck);
        else if (!bInAir)
          duckPlayer();
        else
          bDiveFlag = true;
        break;
      case SwipeDirection::Jump:
        if (!bInAir)
          bJumpFlag = true;
        else
          queueAction(SwipeDirection::Jump);
        break;
      case SwipeDirection::Right:
        if (swipeControlsEnabled) changeLane(1);
        break;
      case SwipeDirection::Left:
        if (swipeControlsEnabled) changeLane(-1);
        break;
      case SwipeDirection::Null:
        break;
    }
  }

  const engine::InputState& in = engine().input();
  if (in.pointerReleased()) bMouseReleased = true;

  // The duck ends once the slide state is no longer playing and finishduck has set fduck. The
  // minimum time keeps a frame in which the slide is not yet reported from ending it at once.
  if (!isPlayingDuck() && bInDuck && fduck) {
    hSoundManager->playSound(CharacterSounds::Footsteps);
    engine::Vec3 e = tPlayerRotation->localEulerAngles();
    tPlayerRotation->setLocalEulerAngles({e.x, e.y, 0.0f});
    engine::Vec3 sp = tBlobShadowPlane->localPosition();
    tBlobShadowPlane->setLocalPosition({0.0f, sp.y, sp.z});
    bInDuck = false;
    restoreSensors();
    // With a dive pending, the keys are not read in this frame.
    if (bDiveFlag) return;
    engine::Log::print("Restore Front Collider Scale:::");
  }

  using engine::Key;
  // A game controller's d-pad and stick arrive as the arrows; its A jumps and its B ducks.
  if (in.keyPressed(Key::W) || in.keyPressed(Key::Up) || in.keyPressed(Key::PadA)) {
    if (bInAir)
      queueAction(SwipeDirection::Jump);
    else
      bJumpFlag = true;
  } else if (in.keyPressed(Key::D) || in.keyPressed(Key::Right)) {
    // Keys change lanes even when swipeControlsEnabled is off, unlike swipes.
    changeLane(1);
  } else if (in.keyPressed(Key::A) || in.keyPressed(Key::Left)) {
    changeLane(-1);
  } else if (in.keyPressed(Key::S) || in.keyPressed(Key::Down) || in.keyPressed(Key::PadB)) {
    if (bInDuck)
      queueAction(SwipeDirection::Duck);
    else if (!bInAir)
      duckPlayer();
    else
      bDiveFlag = true;
  }
}

void ControllerScript::strafePlayer(StrafeDirection strafeDirection) {
  if (isInAir()) {
    // In the air the strafe starts without a blend and then fades into the glide over half a
    // second; on the ground switchStrafeToSprint brings back the run.
    aPlayer->setSpeed(2.0f);
    aPlayer->play(strafeStateName(strafeDirection));
    aPlayer->crossFade("glide", 0.5f);
  } else {
    aPlayer->setSpeed(1.75f);
    aPlayer->crossFade(strafeStateName(strafeDirection), 0.01f);
  }
}

void ControllerScript::switchStrafeToSprint() {
  if (!hInGameScript->isEnergyZero() && !isInAir()) aPlayer->crossFade("run", 0.1f);
}

float ControllerScript::getLeftRightInput() {
  if (swipeControlsEnabled) return static_cast<float>(iLanePosition);
  const engine::InputState& in = engine().input();
  if (engine::Application::isEditor()) {
    // The pointer's distance from the left edge stands in for tilt. At screen height 800 the unit
    // is 100, so x = 100 gives 0, x = 250 gives 1.5 and x = 0 gives -1.
    const float unit = static_cast<float>(in.screenHeight()) * 0.125f;
    return (in.pointerPosition().x - unit) / unit;
  }
  const float tilt = in.acceleration().x * 4.5f;
  return in.orientation() == engine::ScreenOrientation::Portrait ? tilt : -tilt;
}

// Scales from the stored defaults, not the current size, so a repeated duck does not shrink the
// sensors further. restoreSensors must use the same pairing of sensor and default.
void ControllerScript::halveSensors() {
  tFrontCollider->setLocalScale(v3BNCDefaultScale / 2.0f);
  tPlayerSidesCollider->setLocalScale(v3BFCDefaultScale / 2.0f);
}

void ControllerScript::restoreSensors() {
  tFrontCollider->setLocalScale(v3BNCDefaultScale);
  tPlayerSidesCollider->setLocalScale(v3BFCDefaultScale);
}

void ControllerScript::duckPlayer() {
  bInDuck = true;
  hSoundManager->stopSound(CharacterSounds::Footsteps);
  aPlayer->setSpeed(1.4f);
  aPlayer->crossFade("slide", 0.1f);
  halveSensors();
  engine::Log::print(":::Small Collider scale:");
  fduck = false;
  // A finishduck still pending from an earlier duck would set fduck too soon and cut this one
  // short.
  cancelInvokes();
  invoke("finishduck", kMinimumDuckSeconds, [this] { finishduck(); });
}

bool ControllerScript::isPlayingDuck() {
  // With no energy left the slide counts as over, whatever the animator plays.
  if (hInGameScript->isEnergyZero()) return false;
  return aPlayer->isInState("slide");
}

// Only permits standing up; SwipeMovementControl does the rest once the slide is over.
void ControllerScript::finishduck() {
  fduck = true;
}

}  // namespace game
