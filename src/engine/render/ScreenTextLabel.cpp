// Screen text label fields, its pixel placement and the checks on content values.
#include "engine/render/ScreenTextLabel.h"

#include <cmath>

#include "engine/platform/Log.h"
#include "engine/scene/SceneNode.h"

namespace engine {

ENGINE_DEFINE_COMPONENT(ScreenTextLabel)

void ScreenTextLabel::describe(TypeBuilder<ScreenTextLabel>& t) {
  t.field<&ScreenTextLabel::text_>("text")
      .field<&ScreenTextLabel::visible_>("visible")
      .field<&ScreenTextLabel::position_>("position")
      .field<&ScreenTextLabel::fontSize_>("fontSize")
      .field<&ScreenTextLabel::color_>("color")
      .field<&ScreenTextLabel::alignment_>("alignment");
}

void ScreenTextLabel::onCreate() {
  if (!(fontSize_ > 0.0f) || !std::isfinite(fontSize_)) {
    Log::print("ScreenTextLabel on '", node().path(), "': fontSize ", fontSize_,
               " is not above 0; using 32");
    fontSize_ = 32.0f;
  }
  if (!isValidTextAlignment(alignment_)) {
    Log::print("ScreenTextLabel on '", node().path(), "': alignment ", alignment_,
               " is not 0 (Left), 1 (Center) or 2 (Right); using Left");
    alignment_ = TextAlignment::Left;
  }
}

void ScreenTextLabel::setFontSize(float pixels) {
  if (!(pixels > 0.0f) || !std::isfinite(pixels)) {
    Log::print("ScreenTextLabel.setFontSize: ", pixels, " is not above 0; ignored");
    return;
  }
  fontSize_ = pixels;
}

Vec2 ScreenTextLabel::pixelPosition(int screenW, int screenH) const {
  return {position_.x * static_cast<float>(screenW), position_.y * static_cast<float>(screenH)};
}

}  // namespace engine
