// Requests are recorded in the status fields and acted on in the next frame, one step per
// field per frame, so a death takes two frames: power-ups off, then the game-over menu.
#include "game/run/InGameScript.h"

#include "engine/animation/Animator.h"
#include "engine/loop/Engine.h"
#include "engine/platform/Application.h"
#include "engine/platform/Log.h"
#include "engine/scene/Wiring.h"
#include "game/chase/CameraController.h"
#include "game/pickups/PowerupsMainController.h"
#include "game/player/ControllerScript.h"
#include "game/presentation/MenuScript.h"
#include "game/presentation/SoundManager.h"

namespace game {

ENGINE_DEFINE_COMPONENT(InGameScript)

void InGameScript::describe(engine::TypeBuilder<InGameScript>& t) {
  t.field<&InGameScript::CurrentEnergy>("CurrentEnergy")
      .field<&InGameScript::iLevelScore>("iLevelScore")
      .field<&InGameScript::iPauseStatus>("iPauseStatus")
      .field<&InGameScript::iDeathStatus>("iDeathStatus")
      .field<&InGameScript::iMenuStatus>("iMenuStatus")
      .field<&InGameScript::bGamePaused>("bGamePaused")
      .field<&InGameScript::Enemyenimator>("Enemyenimator");
}

void InGameScript::findCollaborators(engine::Wiring& need) {
  hSoundManager = need.on<SoundManager>("SoundManager");
  hMenuScript = need.on<MenuScript>("MenuGroup");
  hControllerScript = need.own<ControllerScript>();
  hPowerupsMainController = need.own<PowerupsMainController>();
  hCameraController = need.on<CameraController>("Main Camera");
  wired_ = need.complete();
}

void InGameScript::onCreate() {
  // Found already here so that a launch that reaches this component before its start-up
  // (which then puts the game back into the menu state) has somebody to call; what is missing
  // is reported in start, when the scene is complete.
  engine::Wiring firstLook = engine::Wiring::silent(*this);
  findCollaborators(firstLook);
}

void InGameScript::start() {
  engine().renderSettings().targetFrameRate = 60;
  engine().renderSettings().fog = true;
  engine::Wiring need(*this, "the run cannot start");
  findCollaborators(need);

  CurrentEnergy = 100;
  iPauseStatus = PauseStatus::NoPause;
  iMenuStatus = MenuStatus::MenuRequested;
  bGamePaused = true;
}

void InGameScript::update() {
  if (!wired_) return;
  if (iMenuStatus == MenuStatus::MenuRequested) {
    hMenuScript->setMenuScriptStatus(true);
    setChaserAnimation(false);
    iMenuStatus = MenuStatus::MenuInForce;
    bGamePaused = true;
  }

  if (iPauseStatus == PauseStatus::ResumeRequested) {
    bGamePaused = false;
    hMenuScript->setMenuScriptStatus(false);
    setChaserAnimation(true);
    iPauseStatus = PauseStatus::NoPause;
  } else if (iPauseStatus == PauseStatus::PauseRequested) {
    hMenuScript->setMenuScriptStatus(true);
    hMenuScript->displayPauseMenu();
    iPauseStatus = PauseStatus::Paused;
  }

  if (iDeathStatus == DeathStatus::GameOverMenuDue) {
    hMenuScript->setMenuScriptStatus(true);
    hMenuScript->displayGameOverMenu();
    iDeathStatus = DeathStatus::NothingPending;
    onGameOver.raise();
  } else if (iDeathStatus == DeathStatus::DeathMenuRequested) {
    hPowerupsMainController->deactivateAllPowerups();
    iDeathStatus = DeathStatus::GameOverMenuDue;
  }
}

void InGameScript::pauseGame() {
  if (!wired_) return;
  hControllerScript->togglePlayerAnimation(false);
  iPauseStatus = PauseStatus::PauseRequested;
  bGamePaused = true;
  setChaserAnimation(false);
  hSoundManager->stopAllSounds();
}

void InGameScript::launchGame() {
  if (!wired_) return;
  setChaserAnimation(true);
  bGamePaused = false;
  iMenuStatus = MenuStatus::RunLaunched;
  hMenuScript->showHUDElements();
  hControllerScript->launchGame();
  hCameraController->launchGame();
}

void InGameScript::setupDeathMenu() {
  iDeathStatus = DeathStatus::DeathMenuRequested;
  bGamePaused = true;
}

void InGameScript::processClicksPauseMenu(PauseMenuEvents index) {
  if (!wired_) return;
  if (index == PauseMenuEvents::Resume) {
    hMenuScript->showHUDElements();
    hControllerScript->togglePlayerAnimation(true);
    iPauseStatus = PauseStatus::ResumeRequested;
  } else if (index == PauseMenuEvents::MainMenu) {
    // The reload happens after this frame; the calls below still reach the current scene.
    scene().requestReload();
    hMenuScript->ShowMenu(MenuIDs::MainMenu);
    iMenuStatus = MenuStatus::MenuRequested;
  }
}

void InGameScript::procesClicksDeathMenu(GameOverMenuEvents index) {
  if (!wired_) return;
  if (index == GameOverMenuEvents::Back) {
    scene().requestReload();
    hMenuScript->ShowMenu(MenuIDs::MainMenu);
    iMenuStatus = MenuStatus::MenuRequested;
  } else if (index == GameOverMenuEvents::Play) {
    hMenuScript->showHUDElements();
    scene().requestReload();
    launchGame();
  }
}

void InGameScript::collidedWithObstacle() {
  decrementEnergy(100);
  if (wired_) hCameraController->setCameraShakeImpulseValue(5);
}

void InGameScript::onApplicationPause(bool pause) {
  engine::Log::print("Application Paused : ", pause);
  // Coming back to a running game shows the pause menu; going away changes nothing.
  if (!engine::Application::isEditor() && !bGamePaused && !pause) pauseGame();
}

bool InGameScript::isGamePaused() const {
  return bGamePaused;
}

int32_t InGameScript::getLevelScore() const {
  return iLevelScore;
}

void InGameScript::incrementLevelScore(int32_t iValue) {
  iLevelScore += iValue;
}

int32_t InGameScript::getCurrentEnergy() const {
  return CurrentEnergy;
}

bool InGameScript::isEnergyZero() const {
  return CurrentEnergy <= 0;
}

void InGameScript::decrementEnergy(int32_t iValue) {
  CurrentEnergy -= iValue;
}

void InGameScript::setChaserAnimation(bool on) {
  if (Enemyenimator) Enemyenimator->setEnabled(on);
}

}  // namespace game
