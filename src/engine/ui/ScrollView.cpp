// Scroll position arithmetic and the scrolled content area of a scroll view.
#include "engine/ui/ScrollView.h"

#include <cmath>

namespace engine {

// The scroll position is stored as a fraction of scrollRange. scrollByPixels divides by that
// range, and childAreaAt multiplies back through scrollOffset to place the content. The setters
// sanitise their input, but described fields bind straight to the members, so onCreate repeats the
// checks.
ENGINE_DEFINE_COMPONENT(ScrollView)

void ScrollView::describe(TypeBuilder<ScrollView>& t) {
  describeControl(t);
  t.field<&ScrollView::contentHeight_>("contentHeight")
      .field<&ScrollView::verticalPosition_>("verticalPosition");
}

void ScrollView::onCreate() {
  ScreenControl::onCreate();
  if (!(contentHeight_ >= 0.0f) || !std::isfinite(contentHeight_)) {
    reportProblem("contentHeight ", contentHeight_, " is not 0 or more; using 0");
    contentHeight_ = 0.0f;
  }
  // Written as a negation so that NaN, which fails both comparisons, is caught too; it becomes 1,
  // the top.
  if (!(verticalPosition_ >= 0.0f && verticalPosition_ <= 1.0f)) {
    reportProblem("verticalPosition ", verticalPosition_, " is not within 0 to 1; clamped");
    verticalPosition_ = std::isnan(verticalPosition_) ? 1.0f : clamp01(verticalPosition_);
  }
}

void ScrollView::setVerticalPosition(float normalised) {
  if (std::isnan(normalised)) return;
  verticalPosition_ = clamp01(normalised);
}

void ScrollView::setContentHeight(float referencePixels) {
  contentHeight_ =
      referencePixels > 0.0f && std::isfinite(referencePixels) ? referencePixels : 0.0f;
}

float ScrollView::scrollRange() const {
  float range = contentHeight_ - viewportHeight();
  return range > 0.0f ? range : 0.0f;
}

void ScrollView::scrollByPixels(float referencePixels) {
  float range = scrollRange();
  if (range <= 0.0f || !std::isfinite(referencePixels)) return;
  // With content 1000 high in a viewport of 400 the range is 600, so 150 pixels lower the position
  // by 0.25.
  setVerticalPosition(verticalPosition_ - referencePixels / range);
}

ScreenRect ScrollView::childAreaAt(const ScreenRect& view, float scale) const {
  float height = contentHeight_ * scale;
  // y grows upward, so scrolling down lifts the column's top above the view's.
  float top = view.min.y + view.size.y + scrollOffset() * scale;
  return {{view.min.x, top - height}, {view.size.x, height}};
}

}  // namespace engine
