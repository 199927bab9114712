// The one-slot action queue.
#include "game/player/RunnerControls.h"

namespace game {

// Holds at most one pending action, which takeQueued releases once the runner's state allows it.
void RunnerControls::reset() {
  directionQueue = SwipeDirection::Null;
  bDirectionQueueFlag = false;
}

void RunnerControls::queueAction(SwipeDirection action) {
  directionQueue = action;
  bDirectionQueueFlag = true;
}

SwipeDirection RunnerControls::takeQueued(bool inAir, bool inDuck) {
  if (!bDirectionQueueFlag) return SwipeDirection::Null;
  const bool ready = (directionQueue == SwipeDirection::Jump && !inAir) ||
                     (directionQueue == SwipeDirection::Duck && !inDuck);
  if (!ready) return SwipeDirection::Null;
  // Only the flag is cleared; directionQueue keeps its old value, so the flag alone says whether
  // the slot is full.
  bDirectionQueueFlag = false;
  return directionQueue;
}

}  // namespace game
