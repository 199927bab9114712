// What the three text components (the 3D label, the screen label and the text control) have
// in common: the text, its line height, colour and alignment, and the one check of those
// values when they come from content or from a setter. Each component keeps its own field
// names (characterSize or fontSize) and lists these members in its describe.
#pragma once

#include <string>

#include "engine/math/Vec3.h"
#include "engine/render/TextAlignment.h"

namespace engine {

class Component;

class TextStyle {
 public:
  const std::string& text() const { return text_; }
  void setText(std::string text) { text_ = std::move(text); }
  // RGB, each 0..1.
  Vec3 color() const { return color_; }
  void setColor(Vec3 rgb) { color_ = rgb; }
  // How the lines of a text line up: each line's place across the text block or rectangle.
  TextAlignment alignment() const { return alignment_; }
  void setAlignment(TextAlignment alignment) { alignment_ = alignment; }

 protected:
  // `defaultLineHeight`: the line height used when content gives none or one that is not above 0.
  explicit TextStyle(float defaultLineHeight)
      : lineHeight_(defaultLineHeight), defaultLineHeight_(defaultLineHeight) {}

  // Replaces a size that is not above 0 (or not finite) and an unknown alignment by the
  // defaults, one log line each: "<Type> on '<path>': <sizeField> <value> is not above 0;
  // using <default>".
  void checkStyle(const Component& owner, const char* sizeField);
  // Sets the line height when it is above 0; otherwise logs "<setter>: <value> is not above
  // 0; ignored" and keeps the old one.
  void setLineHeight(float height, const char* setter);

  std::string text_;
  float lineHeight_;  // line height in the owner's units (world units or pixels)
  Vec3 color_{1, 1, 1};
  TextAlignment alignment_ = TextAlignment::Left;

 private:
  float defaultLineHeight_;
};

}  // namespace engine
