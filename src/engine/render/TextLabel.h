// Text drawn in the 3D world at its node, facing along the node's -z toward a camera that looks
// along +z: the score and countdown digits of the HUD and menus. The renderer reads it; game
// code sets the text and switches drawing on and off.
#pragma once

#include <string>

#include "engine/math/Vec3.h"
#include "engine/render/TextAlignment.h"
#include "engine/scene/Component.h"

namespace engine {

class TextLabel : public Component {
  ENGINE_COMPONENT(TextLabel)

 public:
  static void describe(TypeBuilder<TextLabel>& t);

  const std::string& text() const { return text_; }
  void setText(std::string text) { text_ = std::move(text); }
  // Drawing on or off; the node and its components keep running either way.
  bool visible() const { return visible_; }
  void setVisible(bool visible) { visible_ = visible; }
  // Height of one line in world units (before node scale), above 0; other values are refused.
  float characterSize() const { return characterSize_; }
  void setCharacterSize(float worldUnits);
  // RGB, each 0..1.
  Vec3 color() const { return color_; }
  void setColor(Vec3 rgb) { color_ = rgb; }
  // How the lines of a multi-line text line up with each other.
  TextAlignment alignment() const { return alignment_; }
  void setAlignment(TextAlignment alignment) { alignment_ = alignment; }
  // Which point of the text block sits at the node's position.
  TextAnchor anchor() const { return anchor_; }
  void setAnchor(TextAnchor anchor) { anchor_ = anchor; }

  void onCreate() override;

 private:
  std::string text_;
  float characterSize_ = 1.0f;
  Vec3 color_{1, 1, 1};
  TextAlignment alignment_ = TextAlignment::Left;
  TextAnchor anchor_ = TextAnchor::UpperLeft;
  bool visible_ = true;
};

}  // namespace engine
