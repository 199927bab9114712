// The run controller on "Player": the state of a run (menu, running, pausing, paused,
// resuming, dying, game over), the energy and the level score. Other controllers poll it and
// freeze while it says paused; it carries out the menus' and the player's requests a frame
// later by calling the menus, player, camera, sound and power-ups.
#pragma once

#include <cstdint>

#include "engine/scene/Component.h"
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
  // 0 no pause, 1 pause requested, 2 paused (pause menu up), 3 resume requested.
  int32_t iPauseStatus = 0;
  // 0 nothing pending, 1 death menu requested, 2 power-ups off and the game-over menu due.
  int32_t iDeathStatus = 0;
  // 0 a run was launched, 1 the menu state is requested, 2 the menu state is in force.
  int32_t iMenuStatus = 1;
  bool bGamePaused = true;
  // The chaser model's animator, switched off while the game is paused.
  engine::Animator* Enemyenimator = nullptr;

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
