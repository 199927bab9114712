// The chaser on "Enemy": the police car that follows the runner's world position with an offset
// behind him along world x. A state machine, advanced every physics step, closes it in at
// launch and after each stumble, lets it fall back, and plays the catch. The player controller
// calls launchEnemy, processStumble and playDeathAnimation.
#pragma once

#include <cstdint>

#include "engine/scene/Component.h"

namespace engine {
class Animator;
}

namespace game {

class ControllerScript;
class InGameScript;
class SoundManager;

// The chase; stored and traced as these integers. The first four follow the runner, the last
// three make the catch.
enum class EnemyState : int32_t {
  HangingBack = 0,  // follows the runner at the current offset
  FallingBack = 1,  // the offset slowly grows
  ClosingIn = 2,    // siren on, the offset eased to the close-chase one
  Chasing = 3,      // waits for the chase time to run out
  CatchOrdered = 4,
  CatchMove = 5,  // swerves beside the runner and turns
  Caught = 6      // at rest, siren kept silent
};

class EnemyController : public engine::Component {
  ENGINE_COMPONENT(EnemyController)

 public:
  // The car model's animator, set in the scene; receives the trigger "attack".
  engine::Animator* anim = nullptr;
  engine::SceneNode* tEnemy = nullptr;
  engine::SceneNode* tPlayer = nullptr;
  EnemyState iEnemyState = EnemyState::HangingBack;
  // Running parameter of the closing-in (0 to 1.5) and falling-back (0 to 0.7) easing, radians.
  float fCosLerp = 0.0f;
  InGameScript* hInGameScript = nullptr;
  ControllerScript* hControllerScript = nullptr;
  SoundManager* hSoundManager = nullptr;
  // Offset behind the runner along world x, world units: the chaser's x is drawn toward
  // player x - fEnemyPosition.
  float fEnemyPosition = 0.0f;
  // The close-chase offset, world units.
  float fEnemyPositionX = -5.0f;
  // Game time of the last stumble that started a chase, seconds; 0 until then.
  float fStumbleStartTime = 0.0f;
  // How long a chase lasts after a stumble, seconds.
  float fChaseTime = 5.0f;

  static void describe(engine::TypeBuilder<EnemyController>& t);

  void start() override;
  void fixedUpdate() override;

  // Starts closing in (state 2).
  virtual void launchEnemy();
  // True when the chaser is already close (states 2 and 3): it then drops to state 0 and the
  // caller ends the run. Otherwise records the time, starts closing in and returns false.
  virtual bool processStumble();
  // Orders the catch (state 4).
  virtual void playDeathAnimation();
  // Starts falling back (state 1).
  virtual void hideEnemy();
  // True exactly in states 2 and 3.
  virtual bool isEnemyActive() const;

 private:
  void followRunner(float dt);
  void catchRunner(float dt);

  // Every collaborator was found at start; otherwise the chaser stays where it is.
  bool sceneComplete_ = false;
};

}  // namespace game
