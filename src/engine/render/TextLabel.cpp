// 3D text label fields and the checks on values that come from content.
#include "engine/render/TextLabel.h"

#include "engine/platform/Log.h"
#include "engine/scene/SceneNode.h"

namespace engine {

ENGINE_DEFINE_COMPONENT(TextLabel)

void TextLabel::describe(TypeBuilder<TextLabel>& t) {
  t.field<&TextLabel::text_>("text")
      .field<&TextLabel::visible_>("visible")
      .field<&TextLabel::lineHeight_>("characterSize")
      .field<&TextLabel::color_>("color")
      .field<&TextLabel::alignment_>("alignment")
      .field<&TextLabel::anchor_>("anchor");
}

void TextLabel::onCreate() {
  checkStyle(*this, "characterSize");
  // Content can put any integer here: 8 passes, while 9 or -1 is logged and becomes UpperLeft.
  if (!isValidTextAnchor(anchor_)) {
    Log::print("TextLabel on '", node().path(), "': anchor ", anchor_,
               " is not 0 (UpperLeft) to 8 (LowerRight); using UpperLeft");
    anchor_ = TextAnchor::UpperLeft;
  }
}

}  // namespace engine
