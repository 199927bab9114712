// A text control: lines of text inside its rectangle, such as a popup's message or an app
// card's title. Services set the text; the control drawer draws it.
#pragma once

#include <string>

#include "engine/math/Vec3.h"
#include "engine/render/TextAlignment.h"
#include "engine/render/TextStyle.h"
#include "engine/ui/ScreenControl.h"

namespace engine {

class ScreenText : public ScreenControl, public TextStyle {
  ENGINE_COMPONENT(ScreenText)

 public:
  static void describe(TypeBuilder<ScreenText>& t);

  ScreenText() : TextStyle(40.0f) {}

  // Line height in reference pixels, above 0; other values are refused.
  float fontSize() const { return lineHeight_; }
  void setFontSize(float referencePixels) {
    setLineHeight(referencePixels, "ScreenText.setFontSize");
  }

  void onCreate() override;
};

}  // namespace engine
