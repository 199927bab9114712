// A text control: lines of text inside its rectangle, such as a popup's message or an app
// card's title. Services set the text; the control drawer draws it.
#pragma once

#include <string>

#include "engine/math/Vec3.h"
#include "engine/render/TextAlignment.h"
#include "engine/ui/ScreenControl.h"

namespace engine {

class ScreenText : public ScreenControl {
  ENGINE_COMPONENT(ScreenText)

 public:
  static void describe(TypeBuilder<ScreenText>& t);

  const std::string& text() const { return text_; }
  void setText(std::string text) { text_ = std::move(text); }
  // Line height in reference pixels, above 0; other values are refused.
  float fontSize() const { return fontSize_; }
  void setFontSize(float referencePixels);
  // RGB, each 0..1.
  Vec3 color() const { return color_; }
  void setColor(Vec3 rgb) { color_ = rgb; }
  // Where each line sits across the rectangle.
  TextAlignment alignment() const { return alignment_; }
  void setAlignment(TextAlignment alignment) { alignment_ = alignment; }

  void onCreate() override;

 private:
  std::string text_;
  float fontSize_ = 40.0f;
  Vec3 color_{1, 1, 1};
  TextAlignment alignment_ = TextAlignment::Left;
};

}  // namespace engine
