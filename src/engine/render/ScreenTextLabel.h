// One line of text drawn flat on the screen over everything else, such as the frame-rate
// readout. Its place is normalised to the screen, so it keeps its spot at any resolution. The
// renderer draws it; game code sets the text.
#pragma once

#include <string>

#include "engine/math/Vec3.h"
#include "engine/render/TextAlignment.h"
#include "engine/render/TextStyle.h"
#include "engine/scene/Component.h"

namespace engine {

class ScreenTextLabel : public Component, public TextStyle {
  ENGINE_COMPONENT(ScreenTextLabel)

 public:
  static void describe(TypeBuilder<ScreenTextLabel>& t);

  ScreenTextLabel() : TextStyle(32.0f) {}

  bool visible() const { return visible_; }
  void setVisible(bool visible) { visible_ = visible; }
  // Fraction of the screen from the lower left: (0, 0) lower left, (1, 1) upper right. The top
  // of the text sits at y; x is its left edge, centre or right edge by the alignment.
  Vec2 position() const { return position_; }
  void setPosition(Vec2 normalised) { position_ = normalised; }
  // Line height in screen pixels, above 0; other values are refused.
  float fontSize() const { return lineHeight_; }
  void setFontSize(float pixels) { setLineHeight(pixels, "ScreenTextLabel.setFontSize"); }

  // The position in pixels from the lower left of a screen of that size.
  Vec2 pixelPosition(int screenW, int screenH) const;

  void onCreate() override;

 private:
  Vec2 position_{0, 1};
  bool visible_ = true;
};

}  // namespace engine
