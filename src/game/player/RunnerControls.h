// What stands between the player's input and the runner: whether the controls are on,
// whether the pointer has been let go since the last swipe, and the one-slot queue that keeps
// a jump or duck asked for too early. ControllerScript owns one and checks it every frame;
// RunnerInput maps keys and swipes to the actions it holds.
#pragma once

#include "game/player/PlayerEnums.h"

namespace game {

class RunnerControls {
 public:
  // The pointer was let go since the last swipe: only then does a release count as a tap.
  bool bMouseReleased = true;
  // Off from the death scene on: no swipes or keys, and the runner steers to the right lane.
  bool bControlsEnabled = true;
  // The queued action and whether the queue holds it.
  SwipeDirection directionQueue = SwipeDirection::Null;
  bool bDirectionQueueFlag = false;

  // The queue empties, at a run's start.
  void reset();
  // Keeps `action` for later, replacing whatever the queue held.
  void queueAction(SwipeDirection action);
  // The queued action the runner can carry out now, taken out of the queue: a jump once he is
  // on the ground, a duck once he is not ducking; Null (the queue kept) otherwise.
  SwipeDirection takeQueued(bool inAir, bool inDuck);
};

}  // namespace game
