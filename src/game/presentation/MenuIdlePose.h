// Keeps the prisoner alive on the menus before a run: once the run controller ("Player"'s
// InGameScript) has put the game into the menu state, switches on the animator on its own node
// (the runner's controller keeps it off until the launch) and plays "idle". A launch takes
// over as it always has, with the run animation; from then on this component does nothing.
// It writes only the animator, never a field or number the run reads, so seeded runs stay
// as they were.
#pragma once

#include "engine/scene/Component.h"

namespace engine {
class Animator;
}  // namespace engine

namespace game {

class InGameScript;

class MenuIdlePose : public engine::Component {
  ENGINE_COMPONENT(MenuIdlePose)

 public:
  static void describe(engine::TypeBuilder<MenuIdlePose>& t);
  void start() override;
  void update() override;

  // True once "idle" has been started on the menus.
  bool idleStarted() const { return idleStarted_; }

 private:
  engine::Animator* animator_ = nullptr;
  InGameScript* run_ = nullptr;
  bool idleStarted_ = false;
};

}  // namespace game
