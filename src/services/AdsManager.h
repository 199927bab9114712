// Starts the advertising platform (Google Mobile Ads, through ServicePlatform) and offers
// rewarded-video operations and two events for a screen's buttons; results go to the debug log.
// The menus call InitAdmob at every scene start (see initAdsFromMenus). The first manager keeps
// itself in Ins and survives scene loads; a later copy removes itself.
#pragma once

#include "services/AdsClient.h"
#include "services/SceneSingleton.h"
#include "services/ServiceEvent.h"

namespace services {

class AdsManager : public SceneSingleton<AdsManager> {
  ENGINE_COMPONENT(AdsManager)

 public:
  // The platform's client, fetched by InitAdmob.
  static inline AdsClient* client = nullptr;
  // The single live manager.
  static inline AdsManager* Ins = nullptr;
  // Raised when a rewarded video has been watched to the end.
  static inline ServiceEvent OnCompleteRewardedAd;
  // Raised when LoadRewardedVideo has loaded a video.
  static inline ServiceEvent OnRewardedAdLoaded;

  void onCreate() override;
  void onDestroy() override;

  virtual void InitAdmob();
  // Whether the rewarded-ads unit has a loaded video.
  static bool IsRewardedVideoReady();
  virtual void LoadRewardedVideo();
  virtual void ShowRewardedVideo();
  virtual void LoadandShowRewardedVideoAds();

  // Back to a fresh process: no instance, not quitting, no Ins, no client, no handlers (tests).
  static void resetForTesting();

 private:
  static RewardedAdsUnit& rewardedAds();
};

}  // namespace services
