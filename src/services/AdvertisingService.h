// The advertising service: the client for each advertising platform, one object per platform
// for the life of the process. Used by AdsManager; implemented by LocalAdvertisingService and
// ScriptedAdvertising.
#pragma once

#include "services/AdsClient.h"

namespace services {

enum class AdPlatform { GoogleMobileAds };

class AdvertisingService {
 public:
  virtual ~AdvertisingService() = default;
  virtual AdsClient& client(AdPlatform platform) = 0;
};

}  // namespace services
