// 3D text label fields and the checks on values that come from content.
#include "engine/render/TextLabel.h"

#include <cmath>

#include "engine/platform/Log.h"
#include "engine/scene/SceneNode.h"

namespace engine {

ENGINE_DEFINE_COMPONENT(TextLabel)

void TextLabel::describe(TypeBuilder<TextLabel>& t) {
  t.field<&TextLabel::text_>("text")
      .field<&TextLabel::visible_>("visible")
      .field<&TextLabel::characterSize_>("characterSize")
      .field<&TextLabel::color_>("color")
      .field<&TextLabel::alignment_>("alignment")
      .field<&TextLabel::anchor_>("anchor");
}

void TextLabel::onCreate() {
  if (!(characterSize_ > 0.0f) || !std::isfinite(characterSize_)) {
    Log::print("TextLabel on '", node().path(), "': characterSize ", characterSize_,
               " is not above 0; using 1");
    characterSize_ = 1.0f;
  }
  if (!isValidTextAlignment(alignment_)) {
    Log::print("TextLabel on '", node().path(), "': alignment ", alignment_,
               " is not 0 (Left), 1 (Center) or 2 (Right); using Left");
    alignment_ = TextAlignment::Left;
  }
  if (!isValidTextAnchor(anchor_)) {
    Log::print("TextLabel on '", node().path(), "': anchor ", anchor_,
               " is not 0 (UpperLeft) to 8 (LowerRight); using UpperLeft");
    anchor_ = TextAnchor::UpperLeft;
  }
}

void TextLabel::setCharacterSize(float worldUnits) {
  if (!(worldUnits > 0.0f) || !std::isfinite(worldUnits)) {
    Log::print("TextLabel.setCharacterSize: ", worldUnits, " is not above 0; ignored");
    return;
  }
  characterSize_ = worldUnits;
}

}  // namespace engine
