// The rewarded-ads unit of an advertising client: load a video, ask whether one waits, show it.
// Used by AdsManager.
#pragma once

#include <functional>

#include "services/ServiceResult.h"

namespace services {

// How a shown video closed: watched to the end, closed early, or not shown at all.
enum class RewardedShowResult { Finished, Skipped, Failed };

class RewardedAdsUnit {
 public:
  virtual ~RewardedAdsUnit() = default;
  // True while a loaded video waits to be shown.
  virtual bool isReady() const = 0;
  // One completion call: success, or failure with a short message.
  virtual void load(AdCompletion done) = 0;
  // One completion call when the video closes.
  virtual void show(std::function<void(RewardedShowResult)> done) = 0;
};

}  // namespace services
