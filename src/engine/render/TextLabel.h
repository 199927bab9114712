// Text drawn in the 3D world at its node, facing along the node's -z toward a camera that looks
// along +z: the score and countdown digits of the HUD and menus. The renderer reads it; game
// code sets the text and switches drawing on and off.
#pragma once

#include <string>

#include "engine/math/Vec3.h"
#include "engine/render/TextAlignment.h"
#include "engine/render/TextStyle.h"
#include "engine/scene/Component.h"

namespace engine {

class TextLabel : public Component, public TextStyle {
  ENGINE_COMPONENT(TextLabel)

 public:
  static void describe(TypeBuilder<TextLabel>& t);

  TextLabel() : TextStyle(1.0f) {}

  // Drawing on or off; the node and its components keep running either way.
  bool visible() const { return visible_; }
  void setVisible(bool visible) { visible_ = visible; }
  // Height of one line in world units (before node scale), above 0; other values are refused.
  float characterSize() const { return lineHeight_; }
  void setCharacterSize(float worldUnits) {
    setLineHeight(worldUnits, "TextLabel.setCharacterSize");
  }
  // Which point of the text block sits at the node's position.
  TextAnchor anchor() const { return anchor_; }
  void setAnchor(TextAnchor anchor) { anchor_ = anchor; }

  void onCreate() override;

 private:
  TextAnchor anchor_ = TextAnchor::UpperLeft;
  bool visible_ = true;
};

}  // namespace engine
