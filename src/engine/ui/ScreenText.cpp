// Text control fields and the checks on content values.
#include "engine/ui/ScreenText.h"

#include <cmath>

namespace engine {

ENGINE_DEFINE_COMPONENT(ScreenText)

void ScreenText::describe(TypeBuilder<ScreenText>& t) {
  describeControl(t);
  t.field<&ScreenText::text_>("text")
      .field<&ScreenText::fontSize_>("fontSize")
      .field<&ScreenText::color_>("color")
      .field<&ScreenText::alignment_>("alignment");
}

void ScreenText::onCreate() {
  ScreenControl::onCreate();
  if (!(fontSize_ > 0.0f) || !std::isfinite(fontSize_)) {
    reportProblem("fontSize ", fontSize_, " is not above 0; using 40");
    fontSize_ = 40.0f;
  }
  if (!isValidTextAlignment(alignment_)) {
    reportProblem("alignment ", alignment_,
                  " is not 0 (Left), 1 (Center) or 2 (Right); using Left");
    alignment_ = TextAlignment::Left;
  }
}

void ScreenText::setFontSize(float referencePixels) {
  if (!(referencePixels > 0.0f) || !std::isfinite(referencePixels)) {
    Log::print("ScreenText.setFontSize: ", referencePixels, " is not above 0; ignored");
    return;
  }
  fontSize_ = referencePixels;
}

}  // namespace engine
