// Loads and shows of the local rewarded unit, timed by ServiceFrames.
#include "services/LocalRewardedAdsUnit.h"

#include "services/ServiceFrames.h"

namespace services {

// Holds one loaded video at most: load sets ready_ and show spends it, so each overlay put up
// needs a load before it. Load results and refused shows are reported through frames_.post, while
// a finished show reports from the overlay's own callback.
LocalRewardedAdsUnit::LocalRewardedAdsUnit(ServiceFrames& frames, const ServiceConfig& config)
    : frames_(frames), config_(config) {}

LocalRewardedAdsUnit::~LocalRewardedAdsUnit() {
  // A ticker_ of 0 means none is registered. The ticker holds a raw overlay pointer, so it must go
  // before overlay_ is destroyed.
  if (ticker_) frames_.removeTicker(ticker_);
}

void LocalRewardedAdsUnit::load(AdCompletion done) {
  frames_.post([this, done = std::move(done)] {
    // Read when the posted call runs. A failure leaves ready_ alone, so a video loaded earlier can
    // still be shown.
    if (config_.adsNoFill) {
      done(AdResult::failure(config_.adsNoFillMessage,
                             "Rewarded ad load failed: " + config_.adsNoFillMessage));
      return;
    }
    ready_ = true;
    done(AdResult::ok());
  });
}

void LocalRewardedAdsUnit::show(std::function<void(RewardedShowResult)> done) {
  if (!ready_ || overlay()) {
    frames_.post([done = std::move(done)] { done(RewardedShowResult::Failed); });
    return;
  }
  ready_ = false;
  overlay_ = std::make_unique<RewardedAdOverlay>(
      [this, done = std::move(done)](RewardedShowResult result) {
        // Stop feeding time first: the handler may show the next video.
        frames_.removeTicker(ticker_);
        ticker_ = 0;
        done(result);
      });
  RewardedAdOverlay* shown = overlay_.get();
  ticker_ = frames_.addTicker([shown](double now) { shown->tick(now); });
}

RewardedAdOverlay* LocalRewardedAdsUnit::overlay() const {
  return overlay_ && overlay_->isOpen() ? overlay_.get() : nullptr;
}

}  // namespace services
