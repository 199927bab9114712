// Follows the local rewarded overlay: shows the cover while it is open and the countdown as it
// ticks; the Close button closes it.
#include "services/RewardedAdView.h"

#include <cmath>
#include <string>

#include "engine/scene/SceneNode.h"
#include "engine/ui/ScreenButton.h"
#include "engine/ui/ScreenText.h"
#include "services/LocalAdvertisingService.h"
#include "services/RewardedAdOverlay.h"
#include "services/ServicePlatform.h"

namespace services {

// Each update looks up the current overlay and compares it with the last one seen. A change
// switches the cover, and the text is rewritten only when the whole number differs. The overlay
// belongs to the advertising side: shown_ is only compared, not dereferenced.
ENGINE_DEFINE_COMPONENT(RewardedAdView)

void RewardedAdView::describe(engine::TypeBuilder<RewardedAdView>& t) {
  t.field<&RewardedAdView::cover>("cover")
      .field<&RewardedAdView::countdown>("countdown")
      .field<&RewardedAdView::closeButton>("closeButton");
}

RewardedAdOverlay* RewardedAdView::overlay() {
  LocalAdvertisingService* ads = ServicePlatform::localAdvertising();
  if (!ads) return nullptr;
  return ads->client(AdPlatform::GoogleMobileAds).rewardedAds().overlay();
}

void RewardedAdView::start() {
  if (countdown) countdownText_ = countdown->getComponent<engine::ScreenText>();
  if (closeButton) {
    // The overlay is looked up at the click, not captured, because it may have closed or been
    // replaced since.
    if (auto* b = closeButton->getComponent<engine::ScreenButton>())
      b->addClickHandler([] {
        if (RewardedAdOverlay* o = overlay()) o->close();
      });
  }
  // update touches the cover only on a change, so it has to start hidden.
  if (cover) cover->setActive(false);
}

void RewardedAdView::update() {
  RewardedAdOverlay* o = overlay();
  if (o != shown_) {
    shown_ = o;
    // No countdown value equals -1, so a new overlay's first number is written.
    secondsShown_ = -1;
    if (cover) cover->setActive(o != nullptr);
  }
  if (!o || !countdownText_) return;
  // Rounding up shows 5 for 4.2 seconds left, and 0 only once the time has run out.
  const int seconds = static_cast<int>(std::ceil(o->secondsLeft()));
  if (seconds == secondsShown_) return;
  secondsShown_ = seconds;
  countdownText_->setText(std::to_string(seconds));
}

}  // namespace services
