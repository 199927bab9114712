// The log texts below are the game's own, spelling included.
#include "services/AdsManager.h"

#include "engine/platform/Log.h"
#include "services/ServiceFrames.h"
#include "services/ServicePlatform.h"

namespace services {

ENGINE_DEFINE_COMPONENT(AdsManager)

void AdsManager::onCreate() {
  if (!keepFirstCopy(Ins)) return;
  ServiceFrames::global().attach(engine());
}

void AdsManager::onDestroy() {
  if (Ins == this) Ins = nullptr;
  SceneSingleton<AdsManager>::onDestroy();
}

RewardedAdsUnit& AdsManager::rewardedAds() {
  // Before the first InitAdmob the unit is reached through the same platform client.
  AdsClient& c =
      client ? *client : ServicePlatform::advertising().client(AdPlatform::GoogleMobileAds);
  return c.rewardedAds();
}

void AdsManager::InitAdmob() {
  client = &ServicePlatform::advertising().client(AdPlatform::GoogleMobileAds);
  if (client->isInitialized()) return;
  client->initialize([](const AdResult& result) {
    if (result.success)
      engine::Log::print("Advertisement platform Inititlize Successfully");
    else
      engine::Log::print("Failed to init Advertisement Platform", result.fullMessage);
  });
}

bool AdsManager::IsRewardedVideoReady() {
  return rewardedAds().isReady();
}

void AdsManager::LoadRewardedVideo() {
  rewardedAds().load([](const AdResult& result) {
    if (!result.success) {
      engine::Log::print("Failed to load RewardedAds: ", result.shortMessage);
      return;
    }
    OnRewardedAdLoaded.raise();
    engine::Log::print("RewardedAds loaded");
  });
}

void AdsManager::ShowRewardedVideo() {
  RewardedAdsUnit& unit = rewardedAds();
  if (!unit.isReady()) {
    LoadRewardedVideo();
    return;
  }
  unit.show([](RewardedShowResult result) {
    if (result == RewardedShowResult::Finished) OnCompleteRewardedAd.raise();
    engine::Log::print("RewardedAds Finished");
    // The next video is loaded in advance. Through Ins: this manager may be gone by the time
    // the video closes.
    if (Ins) Ins->LoadRewardedVideo();
  });
}

void AdsManager::LoadandShowRewardedVideoAds() {
  rewardedAds().load([](const AdResult& result) {
    if (!result.success) return;
    rewardedAds().show([](RewardedShowResult shown) {
      if (shown == RewardedShowResult::Finished) OnCompleteRewardedAd.raise();
      engine::Log::print("RewardedAds Finished");
    });
  });
}

void AdsManager::resetForTesting() {
  resetSingletonForTesting();
  Ins = nullptr;
  client = nullptr;
  OnCompleteRewardedAd.clear();
  OnRewardedAdLoaded.clear();
}

}  // namespace services
