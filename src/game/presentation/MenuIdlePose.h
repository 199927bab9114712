// Keeps the prisoner alive on the menus: once the run controller ("Player"'s InGameScript) has
// put the game into the menu state, switches on the animator on its own node (the runner's
// controller keeps it off until the launch) and plays "idle". A launch takes over as it always
// has, with the run animation. During the run, the pause menu (and the settings opened from it)
// idles him too: the animator's place is saved when the menu comes up and put back, switched
// off again, as soon as the menu goes, so the resume countdown shows the pose he was paused in
// and the run goes on from exactly where it stopped. The game-over menu idles him for good (the
// next run loads a fresh scene). It writes only the animator, never a field or number the run
// reads, so seeded runs stay as they were.
#pragma once

#include "engine/animation/Animator.h"
#include "engine/scene/Component.h"

namespace game {

class InGameScript;
class MenuScript;

class MenuIdlePose : public engine::Component {
  ENGINE_COMPONENT(MenuIdlePose)

 public:
  static void describe(engine::TypeBuilder<MenuIdlePose>& t);
  void start() override;
  void update() override;

  // True once "idle" has been started on the menus before a run.
  bool idleStarted() const { return idleStarted_; }
  // True while a pause or game-over menu has him idling.
  bool idlingInRun() const { return idlingInRun_; }

 private:
  // Whether the menu on screen is one a run is stopped behind.
  bool pauseMenuShown() const;

  engine::Animator* animator_ = nullptr;
  InGameScript* run_ = nullptr;
  MenuScript* menus_ = nullptr;
  bool idleStarted_ = false;
  bool idlingInRun_ = false;
  // The run's animation as the pause found it, and whether its animator was on.
  engine::Animator::Snapshot paused_;
  bool pausedEnabled_ = false;
};

}  // namespace game
