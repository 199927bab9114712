// The chaser's state machine. Closing in eases the offset with cos(fCosLerp), which is near 1
// at first, so the car jumps close at once and then holds; falling back pulls with about a
// thousandth per step, so it only creeps. The catch runs one state per step.
#include "game/chase/EnemyController.h"

#include <cmath>

#include "engine/animation/Animator.h"
#include "engine/loop/Engine.h"
#include "engine/platform/Log.h"
#include "game/player/ControllerScript.h"
#include "game/presentation/SoundManager.h"
#include "game/run/InGameScript.h"

namespace game {

// Moves a chaser that trails the player by fEnemyPosition along x. Each unpaused physics step
// first eases x and height toward the player, then hands over to followRunner or catchRunner
// according to iEnemyState. The public calls mostly just switch that state, and the next step acts
// on it. fCosLerp is the progress counter shared by closing in and falling back, and each of them
// zeroes it on finishing.
ENGINE_DEFINE_COMPONENT(EnemyController)

void EnemyController::describe(engine::TypeBuilder<EnemyController>& t) {
  t.field<&EnemyController::anim>("anim")
      .field<&EnemyController::tEnemy>("tEnemy")
      .field<&EnemyController::tPlayer>("tPlayer")
      .field<&EnemyController::iEnemyState>("iEnemyState")
      .field<&EnemyController::fCosLerp>("fCosLerp")
      .field<&EnemyController::hInGameScript>("hInGameScript")
      .field<&EnemyController::hControllerScript>("hControllerScript")
      .field<&EnemyController::hSoundManager>("hSoundManager")
      .field<&EnemyController::fEnemyPosition>("fEnemyPosition")
      .field<&EnemyController::fEnemyPositionX>("fEnemyPositionX")
      .field<&EnemyController::fStumbleStartTime>("fStumbleStartTime")
      .field<&EnemyController::fChaseTime>("fChaseTime");
}

void EnemyController::start() {
  tEnemy = &node();
  tPlayer = scene().find("Player");
  engine::SceneNode* sound = scene().find("SoundManager");
  if (tPlayer) {
    hInGameScript = tPlayer->getComponent<InGameScript>();
    hControllerScript = tPlayer->getComponent<ControllerScript>();
  }
  if (sound) hSoundManager = sound->getComponent<SoundManager>();

  // Scene content is outside input: what is missing is named once, and the chaser then stays
  // put instead of failing at its first step.
  sceneComplete_ = hInGameScript && hControllerScript && hSoundManager;
  if (!sceneComplete_) {
    engine::Log::print("EnemyController on ", node().path(),
                       ": the scene needs \"Player\" with InGameScript and ControllerScript and "
                       "\"SoundManager\" with SoundManager; the chaser stays still");
  } else if (!anim) {
    engine::Log::print("EnemyController on ", node().path(),
                       ": no animator set on anim; the catch plays without its animation");
  }
  iEnemyState = EnemyState::HangingBack;
  fCosLerp = 0.0f;
  fEnemyPosition = 0.0f;
  fStumbleStartTime = 0.0f;
}

void EnemyController::fixedUpdate() {
  if (!sceneComplete_ || hInGameScript->isGamePaused()) return;
  const float dt = engine().clock().deltaTime();
  const engine::Vec3 player = tPlayer->position();

  engine::Vec3 p = tEnemy->position();
  // The gap is changed later in the step, by followRunner or catchRunner, so a new value reaches x
  // one step later.
  p.x = engine::lerp(p.x, player.x - fEnemyPosition, dt * 10.0f);
  // Height is held while the runner is in the air, so the chaser does not rise with his jumps.
  if (!hControllerScript->isInAir()) p.y = engine::lerp(p.y, player.y, dt * 8.0f);
  tEnemy->setPosition(p);

  // This relies on the numeric order of EnemyState: the states that followRunner handles must lie
  // between HangingBack and Chasing, or they would be sent to catchRunner.
  if (iEnemyState >= EnemyState::HangingBack && iEnemyState <= EnemyState::Chasing)
    followRunner(dt);
  else
    catchRunner(dt);
}

void EnemyController::followRunner(float dt) {
  engine::Vec3 p = tEnemy->position();
  p.z = engine::lerp(p.z, tPlayer->position().z, dt * 10.0f);
  tEnemy->setPosition(p);
  const engine::Vec3 e = tEnemy->localEulerAngles();
  tEnemy->setLocalEulerAngles({e.x, -hControllerScript->getCurrentPlayerRotation(), e.z});

  switch (iEnemyState) {
    case EnemyState::Chasing:
      // fmod keeps the sign of the elapsed time; paused time counts too.
      if (std::fmod(engine().clock().time() - fStumbleStartTime, 60.0f) >= fChaseTime)
        iEnemyState = EnemyState::FallingBack;
      break;
    case EnemyState::ClosingIn:
      hSoundManager->playSound(EnemySounds::Siren);
      fCosLerp += dt * 0.25f;
      fEnemyPosition = engine::lerp(fEnemyPosition, fEnemyPositionX, std::cos(fCosLerp));
      // Stopping at 1.5 keeps the angle below a quarter turn (about 1.571), past which the cosine
      // turns negative and would push the gap away from its target.
      if (fCosLerp >= 1.5f) {
        iEnemyState = EnemyState::Chasing;
        fCosLerp = 0.0f;
      }
      break;
    case EnemyState::FallingBack:
      fCosLerp += dt / 10.0f;
      // From a gap of 10 with fEnemyPositionX 10, the target is 55 and the first step adds about
      // 0.045. The phase ends by fCosLerp after about 7 s from zero, not by reaching the target.
      fEnemyPosition =
          engine::lerp(fEnemyPosition, fEnemyPositionX + 45.0f, std::cos(fCosLerp) / 1000.0f);
      if (fCosLerp >= 0.7f) {
        iEnemyState = EnemyState::HangingBack;
        fCosLerp = 0.0f;
        hSoundManager->stopSound(EnemySounds::Siren);
      }
      break;
    default:
      break;
  }
}

void EnemyController::catchRunner(float dt) {
  if (iEnemyState == EnemyState::CatchOrdered) {
    const engine::Vec3 e = tEnemy->localEulerAngles();
    // Starting the turn at 350 lets the yaw fall steadily to 260; a small starting yaw would
    // already pass the 261 test in CatchMove.
    tEnemy->setLocalEulerAngles({e.x, 350.0f, e.z});
    hSoundManager->playSound(EnemySounds::TiresSqueal);
    iEnemyState = EnemyState::CatchMove;
    if (anim) anim->setTrigger("attack");
  } else if (iEnemyState == EnemyState::CatchMove) {
    fEnemyPosition = engine::lerp(fEnemyPosition, fEnemyPositionX + 20.0f, dt * 50.0f);
    engine::Vec3 p = tEnemy->position();
    p.z = engine::lerp(p.z, tPlayer->position().z + 10.0f, dt * 10.0f);
    tEnemy->setPosition(p);
    tEnemy->setLocalEulerAngles(
        engine::Vec3::lerp(tEnemy->localEulerAngles(), {0.0f, 260.0f, 0.0f}, dt * 10.0f));
    // Easing covers a share of the remaining angle, 350 to 332 in a first step of 0.02 s, and so
    // nears 260 without landing on it; the test therefore allows one degree.
    if (tEnemy->localEulerAngles().y <= 261.0f) iEnemyState = EnemyState::Caught;
  } else if (iEnemyState == EnemyState::Caught) {
    hSoundManager->stopSound(EnemySounds::Siren);
  }
}

void EnemyController::launchEnemy() {
  iEnemyState = EnemyState::ClosingIn;
}

bool EnemyController::processStumble() {
  // A stumble while the chaser is already close returns true and stops the approach. One during
  // FallingBack counts as a first stumble and brings the chaser in again.
  if (isEnemyActive()) {
    iEnemyState = EnemyState::HangingBack;
    return true;
  }
  fStumbleStartTime = engine().clock().time();
  iEnemyState = EnemyState::ClosingIn;
  return false;
}

void EnemyController::playDeathAnimation() {
  // Only orders the catch: the squeal, the turn and the animation trigger come with the next
  // unpaused physics step.
  iEnemyState = EnemyState::CatchOrdered;
}

void EnemyController::hideEnemy() {
  iEnemyState = EnemyState::FallingBack;
}

bool EnemyController::isEnemyActive() const {
  // FallingBack is excluded although the siren may still be playing then, and processStumble
  // depends on that.
  return iEnemyState == EnemyState::ClosingIn || iEnemyState == EnemyState::Chasing;
}

}  // namespace game
