// The idle pose on the menus before a run; see the header.
#include "game/presentation/MenuIdlePose.h"

#include "engine/animation/Animator.h"
#include "engine/scene/Wiring.h"
#include "game/run/InGameScript.h"

namespace game {

ENGINE_DEFINE_COMPONENT(MenuIdlePose)

void MenuIdlePose::describe(engine::TypeBuilder<MenuIdlePose>&) {}

void MenuIdlePose::start() {
  engine::Wiring need(*this, "the prisoner keeps his rest pose on the menus");
  animator_ = need.own<engine::Animator>();
  run_ = need.on<InGameScript>("Player");
  if (!need.complete()) setEnabled(false);
}

void MenuIdlePose::update() {
  // A launch already switched the run animation on; the menus are behind us.
  if (run_->iMenuStatus == MenuStatus::RunLaunched) {
    setEnabled(false);
    return;
  }
  if (run_->iMenuStatus != MenuStatus::MenuInForce) return;
  animator_->setEnabled(true);
  animator_->play("idle");
  idleStarted_ = true;
  setEnabled(false);
}

}  // namespace game
