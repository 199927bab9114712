// The desktop drawing of the local rewarded video: while a RewardedAdOverlay is open on the
// local advertising platform, a full-screen cover with "Ad", the whole seconds left and a Close
// button that closes the overlay (early: the video counts as skipped). Scene content, from the
// template ServiceViews/RewardedAdView.
#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Reflection.h"

namespace engine {
class ScreenText;
}

namespace services {

class RewardedAdOverlay;

class RewardedAdView : public engine::Component {
  ENGINE_COMPONENT(RewardedAdView)

 public:
  // The full-screen cover, shown while the overlay is open.
  engine::SceneNode* cover = nullptr;
  // The seconds left, a whole number from 5 down to 0.
  engine::SceneNode* countdown = nullptr;
  engine::SceneNode* closeButton = nullptr;

  static void describe(engine::TypeBuilder<RewardedAdView>& t);

  void start() override;
  void update() override;

  bool isShown() const { return shown_ != nullptr; }

 private:
  static RewardedAdOverlay* overlay();

  const RewardedAdOverlay* shown_ = nullptr;
  engine::ScreenText* countdownText_ = nullptr;
  // The number on screen; -1 before the first.
  int secondsShown_ = -1;
};

}  // namespace services
