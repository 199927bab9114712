// The idle pose on the menus; see the header.
#include "game/presentation/MenuIdlePose.h"

#include "engine/scene/Wiring.h"
#include "game/presentation/MenuScript.h"
#include "game/run/InGameScript.h"

namespace game {

ENGINE_DEFINE_COMPONENT(MenuIdlePose)

void MenuIdlePose::describe(engine::TypeBuilder<MenuIdlePose>&) {}

void MenuIdlePose::start() {
  engine::Wiring need(*this, "the prisoner keeps his rest pose on the menus");
  animator_ = need.own<engine::Animator>();
  run_ = need.on<InGameScript>("Player");
  menus_ = need.on<MenuScript>("MenuGroup");
  if (!need.complete()) setEnabled(false);
}

bool MenuIdlePose::pauseMenuShown() const {
  return menus_->isMenuShown(MenuIDs::PauseMenu) ||
         (menus_->isMenuShown(MenuIDs::SettingsMenu) &&
          menus_->iSettingsReturnMenu == MenuIDs::PauseMenu);
}

void MenuIdlePose::update() {
  if (run_->iMenuStatus == MenuStatus::MenuInForce) {
    if (idleStarted_) return;
    animator_->setEnabled(true);
    animator_->play("idle");
    idleStarted_ = true;
    // Sizes the saved pose now, so that a pause later takes no memory.
    animator_->save(paused_);
    return;
  }
  if (run_->iMenuStatus != MenuStatus::RunLaunched) return;

  if (menus_->isMenuShown(MenuIDs::GameOverMenu)) {
    animator_->setEnabled(true);
    animator_->crossFade("idle", 0.2f);
    idlingInRun_ = true;
    // Nothing of this scene runs again: "Play" and "Back" both load a fresh one.
    setEnabled(false);
    return;
  }
  const bool paused = pauseMenuShown();
  if (paused && !idlingInRun_) {
    animator_->save(paused_);
    pausedEnabled_ = animator_->enabled();
    animator_->setEnabled(true);
    animator_->crossFade("idle", 0.2f);
    idlingInRun_ = true;
  } else if (!paused && idlingInRun_) {
    animator_->restore(paused_);
    animator_->setEnabled(pausedEnabled_);
    idlingInRun_ = false;
  }
}

}  // namespace game
