// The run controller on "Player": the state of a run (menu, running, pausing, paused,
// resuming, dying, game over), the energy and the level score. Other controllers poll it and
// freeze while it says paused; it carries out the menus' and the player's requests a frame
// later by calling the menus, player, camera, sound and power-ups.
#pragma once

#include <cstdint>

#include "engine/scene/Component.h"
#include "engine/scene/Signal.h"
#include "game/run/MenuEvents.h"

namespace engine {
class Animator;
}

namespace engine {
class Wiring;
}

namespace game {

class CameraController;
class ControllerScript;
class MenuScript;
class PowerupsMainController;
class SoundManager;

// The pause request and its progress; stored and traced as these integers.
enum class PauseStatus : int32_t {
  NoPause = 0,
  PauseRequested = 1,
  Paused = 2,  // the pause menu is up
  ResumeRequested = 3
};
// The death menu's progress: requested, then power-ups off with the game-over menu due.
enum class DeathStatus : int32_t {
  NothingPending = 0,
  DeathMenuRequested = 1,
  GameOverMenuDue = 2
};
// Whether the game sits in the menu state or a run was launched.
enum class MenuStatus : int32_t { RunLaunched = 0, MenuRequested = 1, MenuInForce = 2 };

class InGameScript : public engine::Component {
  ENGINE_COMPONENT(InGameScript)

 public:
  // Energy: 100 at creation and at start; lowered by decrementEnergy, never clamped.
  int32_t CurrentEnergy = 100;
  int32_t iLevelScore = 0;
  MenuScript* hMenuScript = nullptr;
  ControllerScript* hControllerScript = nullptr;
  SoundManager* hSoundManager = nullptr;
  PowerupsMainController* hPowerupsMainController = nullptr;
  CameraController* hCameraController = nullptr;
  PauseStatus iPauseStatus = PauseStatus::NoPause;
  DeathStatus iDeathStatus = DeathStatus::NothingPending;
  MenuStatus iMenuStatus = MenuStatus::MenuRequested;
  bool bGamePaused = true;
  // The chaser model's animator, switched off while the game is paused.
  engine::Animator* Enemyenimator = nullptr;
  // Raised once per finished run, when the game-over menu is asked for; the level score is
  // final by then. Services (the score submitter) subscribe here rather than watch the run.
  engine::Signal<> onGameOver;

  static void describe(engine::TypeBuilder<InGameScript>& t);

  void onCreate() override;
  void start() override;
  void update() override;
  virtual void pauseGame();
  virtual void launchGame();
  virtual void setupDeathMenu();
  virtual void processClicksPauseMenu(PauseMenuEvents index);
  virtual void procesClicksDeathMenu(GameOverMenuEvents index);
  virtual void collidedWithObstacle();
  void onApplicationPause(bool pause) override;
  virtual bool isGamePaused() const;
  virtual int32_t getLevelScore() const;
  virtual void incrementLevelScore(int32_t iValue);
  virtual int32_t getCurrentEnergy() const;
  virtual bool isEnergyZero() const;
  virtual void decrementEnergy(int32_t iValue);

 private:
  void setChaserAnimation(bool on);
  void findCollaborators(engine::Wiring& need);

  // Every collaborator was found: the menus, sound, the runner, power-ups and the camera.
  bool wired_ = false;
};

}  // namespace game
