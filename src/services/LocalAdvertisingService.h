// The advertising service of the desktop game: one LocalAdsClient per platform, made on first
// request and kept for the life of the service (the process, through ServicePlatform).
#pragma once

#include <map>
#include <memory>

#include "services/AdvertisingService.h"
#include "services/LocalAdsClient.h"
#include "services/ServiceConfig.h"

namespace services {

class ServiceFrames;

class LocalAdvertisingService : public AdvertisingService {
 public:
  LocalAdvertisingService(ServiceFrames& frames, ServiceConfig config);

  LocalAdsClient& client(AdPlatform platform) override;
  const ServiceConfig& config() const { return config_; }

 private:
  ServiceFrames& frames_;
  ServiceConfig config_;
  std::map<AdPlatform, std::unique_ptr<LocalAdsClient>> clients_;
};

}  // namespace services
