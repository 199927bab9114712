// Initialisation of the local advertising client.
#include "services/LocalAdsClient.h"

#include "services/ServiceFrames.h"

namespace services {

// Posts initialisation to frames_, so the failure switch is read when the task runs, not at the
// call.
LocalAdsClient::LocalAdsClient(ServiceFrames& frames, const ServiceConfig& config)
    : frames_(frames), config_(config), rewarded_(frames, config) {}

void LocalAdsClient::initialize(AdCompletion done) {
  frames_.post([this, done = std::move(done)] {
    if (config_.adsInitFails) {
      done(AdResult::failure("Initialization failed", config_.adsInitFailMessage));
      return;
    }
    // Set before done runs, so the callback already sees isInitialized() return true.
    initialized_ = true;
    done(AdResult::ok());
  });
}

}  // namespace services
