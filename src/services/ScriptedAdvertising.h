// A stand-in advertising service for tests: one client for every platform, whose requests
// (initialise, load, show) wait until the test completes them, with any outcome and message, in
// any order. Put it in place with ServicePlatform::useAdvertising(&scripted).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "services/AdsClient.h"
#include "services/AdvertisingService.h"
#include "services/RewardedAdsUnit.h"

namespace services {

class ScriptedAdvertising : public AdvertisingService, public AdsClient, public RewardedAdsUnit {
 public:
  enum class Kind { Initialize, Load, Show };

  // What isInitialized() and isReady() report; a successful initialise or load sets them, a
  // show clears `ready`.
  bool initialized = false;
  bool ready = false;
  // Every platform asked for, in order.
  std::vector<AdPlatform> clientRequests;
  // Every request made, completed or not, in order.
  std::vector<Kind> history;

  AdsClient& client(AdPlatform platform) override;
  bool isInitialized() const override { return initialized; }
  void initialize(AdCompletion done) override;
  RewardedAdsUnit& rewardedAds() override { return *this; }
  bool isReady() const override { return ready; }
  void load(AdCompletion done) override;
  void show(std::function<void(RewardedShowResult)> done) override;

  size_t count(Kind kind) const;
  size_t pendingCount() const { return pending_.size(); }
  Kind pendingAt(size_t index) const { return pending_[index].kind; }

  // Complete the index-th waiting initialise or load (0 is the oldest waiting request).
  bool succeedAt(size_t index);
  bool failAt(size_t index, std::string shortMessage, std::string fullMessage);
  // Close the index-th waiting show with `result`.
  bool closeAt(size_t index, RewardedShowResult result);
  // The same for the oldest waiting request of a kind.
  bool succeed(Kind kind);
  bool fail(Kind kind, std::string shortMessage, std::string fullMessage);
  bool close(RewardedShowResult result);

 private:
  struct Pending {
    Kind kind;
    AdCompletion done;
    std::function<void(RewardedShowResult)> shown;
  };
  size_t oldest(Kind kind) const;
  bool completeAt(size_t index, const AdResult& result);

  std::vector<Pending> pending_;
};

}  // namespace services
