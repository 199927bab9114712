// Screen text label fields, its pixel placement and the checks on content values.
#include "engine/render/ScreenTextLabel.h"

#include "engine/scene/SceneNode.h"

namespace engine {

ENGINE_DEFINE_COMPONENT(ScreenTextLabel)

void ScreenTextLabel::describe(TypeBuilder<ScreenTextLabel>& t) {
  t.field<&ScreenTextLabel::text_>("text")
      .field<&ScreenTextLabel::visible_>("visible")
      .field<&ScreenTextLabel::position_>("position")
      .field<&ScreenTextLabel::lineHeight_>("fontSize")
      .field<&ScreenTextLabel::color_>("color")
      .field<&ScreenTextLabel::alignment_>("alignment");
}

void ScreenTextLabel::onCreate() {
  checkStyle(*this, "fontSize");
}

// The default (0, 1) on a 1280 × 720 screen gives (0, 720), the upper left corner.
Vec2 ScreenTextLabel::pixelPosition(int screenW, int screenH) const {
  return {position_.x * static_cast<float>(screenW), position_.y * static_cast<float>(screenH)};
}

}  // namespace engine
