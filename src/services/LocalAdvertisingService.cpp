// Clients per platform of the local advertising service.
#include "services/LocalAdvertisingService.h"

namespace services {

LocalAdvertisingService::LocalAdvertisingService(ServiceFrames& frames, ServiceConfig config)
    : frames_(frames), config_(std::move(config)) {}

LocalAdsClient& LocalAdvertisingService::client(AdPlatform platform) {
  auto& slot = clients_[platform];
  if (!slot) slot = std::make_unique<LocalAdsClient>(frames_, config_);
  return *slot;
}

}  // namespace services
