// The advertising client of one platform: its initialisation and its rewarded-ads unit. The
// advertising service hands out the same client object for a platform on every call.
#pragma once

#include "services/RewardedAdsUnit.h"
#include "services/ServiceResult.h"

namespace services {

class AdsClient {
 public:
  virtual ~AdsClient() = default;
  // True once an initialisation has succeeded.
  virtual bool isInitialized() const = 0;
  // One completion call: success, or failure with a full message.
  virtual void initialize(AdCompletion done) = 0;
  virtual RewardedAdsUnit& rewardedAds() = 0;
};

}  // namespace services
