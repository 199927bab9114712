// The local rewarded-ads unit: a load completes in a later frame (failing when the configuration
// says there is no fill); a show puts up a RewardedAdOverlay and completes when it closes.
#pragma once

#include <memory>

#include "services/RewardedAdOverlay.h"
#include "services/RewardedAdsUnit.h"
#include "services/ServiceConfig.h"

namespace services {

class ServiceFrames;

class LocalRewardedAdsUnit : public RewardedAdsUnit {
 public:
  LocalRewardedAdsUnit(ServiceFrames& frames, const ServiceConfig& config);
  ~LocalRewardedAdsUnit() override;

  bool isReady() const override { return ready_; }
  void load(AdCompletion done) override;
  // With no video ready the show fails in a later frame and nothing is put up.
  void show(std::function<void(RewardedShowResult)> done) override;

  // The overlay on screen, or null.
  RewardedAdOverlay* overlay() const;

 private:
  ServiceFrames& frames_;
  const ServiceConfig& config_;
  std::unique_ptr<RewardedAdOverlay> overlay_;
  int ticker_ = 0;
  bool ready_ = false;
};

}  // namespace services
