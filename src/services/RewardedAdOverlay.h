// The local rewarded "video": a full-screen overlay with a five-second countdown on game time.
// The desktop drawing reads it and calls close() from its close button. Closed before the
// countdown ends it reports Skipped; when the countdown runs out it closes itself as Finished.
// LocalRewardedAdsUnit creates it and feeds it game time.
#pragma once

#include <functional>

#include "services/RewardedAdsUnit.h"

namespace services {

class RewardedAdOverlay {
 public:
  static constexpr double kCountdownSeconds = 5.0;

  explicit RewardedAdOverlay(std::function<void(RewardedShowResult)> onClose);

  bool isOpen() const { return open_; }
  // Seconds still to watch, from 5 down to 0; 5 until the overlay's first frame.
  double secondsLeft() const;
  // The overlay's frame: the countdown starts at the first one and ends the video at 0.
  void tick(double gameTime);
  // The player closes the overlay: Skipped while the countdown runs, Finished after it.
  void close();

 private:
  void finish(RewardedShowResult result);

  std::function<void(RewardedShowResult)> onClose_;
  double startTime_ = 0;
  double lastTime_ = 0;
  bool started_ = false;
  bool open_ = true;
};

}  // namespace services
