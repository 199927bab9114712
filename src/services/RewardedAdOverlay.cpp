// Countdown of the rewarded overlay on game time.
#include "services/RewardedAdOverlay.h"

#include <algorithm>

namespace services {

// Times the rewarded video from its first tick; tick and close both end in finish, after which
// both do nothing.
RewardedAdOverlay::RewardedAdOverlay(std::function<void(RewardedShowResult)> onClose)
    : onClose_(std::move(onClose)) {}

double RewardedAdOverlay::secondsLeft() const {
  if (!started_) return kCountdownSeconds;
  return std::max(0.0, kCountdownSeconds - (lastTime_ - startTime_));
}

void RewardedAdOverlay::tick(double gameTime) {
  if (!open_) return;
  if (!started_) {
    started_ = true;
    startTime_ = gameTime;
  }
  lastTime_ = gameTime;
  // With a first tick at 12.0, a tick at 14.5 leaves 2.5 seconds and one at 17.0 finishes.
  if (secondsLeft() <= 0) finish(RewardedShowResult::Finished);
}

void RewardedAdOverlay::close() {
  if (!open_) return;
  finish(started_ && secondsLeft() <= 0 ? RewardedShowResult::Finished
                                        : RewardedShowResult::Skipped);
}

void RewardedAdOverlay::finish(RewardedShowResult result) {
  open_ = false;
  // The handler is moved out after open_ is cleared, so a close() made from inside it returns at
  // once.
  auto handler = std::move(onClose_);
  if (handler) handler(result);
}

}  // namespace services
