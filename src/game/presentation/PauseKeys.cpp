// Only a running, unpaused run with energy left is paused; the menus take it from there.
#include "game/presentation/PauseKeys.h"

#include "engine/loop/Engine.h"
#include "engine/platform/Application.h"
#include "game/run/InGameScript.h"

namespace game {

ENGINE_DEFINE_COMPONENT(PauseKeys)

void PauseKeys::start() {
  if (engine::SceneNode* player = scene().find("Player"))
    hInGameScript = player->getComponent<InGameScript>();
}

void PauseKeys::update() {
  if (!hInGameScript || hInGameScript->isGamePaused() || hInGameScript->isEnergyZero()) return;
  // On Android escape is the back key, which quits instead.
  const bool android = engine::Application::platform() == engine::RuntimePlatform::Android;
  const engine::InputState& in = engine().input();
  if (in.keyPressed(engine::Key::P) || in.keyPressed(engine::Key::PadStart) ||
      (!android && in.keyPressed(engine::Key::Escape)))
    hInGameScript->pauseGame();
}

}  // namespace game
