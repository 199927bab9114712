// The local advertising client of one platform: initialisation completes in a later frame
// (failing when the configuration says so), and it owns the platform's rewarded-ads unit.
#pragma once

#include "services/AdsClient.h"
#include "services/LocalRewardedAdsUnit.h"
#include "services/ServiceConfig.h"

namespace services {

class ServiceFrames;

class LocalAdsClient : public AdsClient {
 public:
  LocalAdsClient(ServiceFrames& frames, const ServiceConfig& config);

  bool isInitialized() const override { return initialized_; }
  // Every request completes on its own, also while an earlier one is still pending.
  void initialize(AdCompletion done) override;
  LocalRewardedAdsUnit& rewardedAds() override { return rewarded_; }

 private:
  ServiceFrames& frames_;
  const ServiceConfig& config_;
  LocalRewardedAdsUnit rewarded_;
  bool initialized_ = false;
};

}  // namespace services
