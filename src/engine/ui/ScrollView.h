// A scroll view control: a viewport (its own rectangle) onto a taller column of content, which
// the controls on its child nodes are laid out in. The vertical position is normalised: 1 shows
// the top of the content, 0 the bottom. The more-apps list scrolls to its top with it; the
// control drawer scrolls it by drags and the mouse wheel.
#pragma once

#include "engine/ui/ScreenControl.h"

namespace engine {

class ScrollView : public ScreenControl {
  ENGINE_COMPONENT(ScrollView)

 public:
  static void describe(TypeBuilder<ScrollView>& t);

  // 1 at the top of the content, 0 at the bottom; set values are clamped to [0, 1] (NaN is
  // ignored). Kept as a fraction when the content height changes.
  float verticalPosition() const { return verticalPosition_; }
  void setVerticalPosition(float normalised);

  // Height of the content column in reference pixels, 0 or more.
  float contentHeight() const { return contentHeight_; }
  void setContentHeight(float referencePixels);
  // Height of the visible window in reference pixels: the control's own height.
  float viewportHeight() const { return size().y; }
  void setViewportHeight(float referencePixels) { setSize({size().x, referencePixels}); }
  // How far the content can move, reference pixels: 0 when it fits in the viewport.
  float scrollRange() const;
  // Reference pixels between the top of the content and the top of the viewport.
  float scrollOffset() const { return (1.0f - verticalPosition_) * scrollRange(); }

  // Positive pixels move the view down the content (the content moves up, as under a finger
  // dragging up); the position stays within the ends. Does nothing when the content fits.
  void scrollByPixels(float referencePixels);

  // The content column: as wide as the viewport, its top scrollOffset() above the viewport's.
  ScreenRect childAreaAt(const ScreenRect& rect, float scale) const override;

  void onCreate() override;

 private:
  float verticalPosition_ = 1.0f;
  float contentHeight_ = 0.0f;
};

}  // namespace engine
