// An image control: a picture stretched over its rectangle and multiplied by a tint, such as an
// app card's icon. With no picture it is a plain rectangle of the tint colour, such as a popup's
// cover, which lets what is behind it show through by its alpha. Pictures are shared, so that
// many controls can show one download.
#pragma once

#include <memory>

#include "engine/math/Vec3.h"
#include "engine/render/Picture.h"
#include "engine/ui/ScreenControl.h"

namespace engine {

class ScreenImage : public ScreenControl {
  ENGINE_COMPONENT(ScreenImage)

 public:
  static void describe(TypeBuilder<ScreenImage>& t);

  // Null for none. Copies of a template start without one: pictures are set at run time.
  const std::shared_ptr<const Picture>& picture() const { return picture_; }
  void setPicture(std::shared_ptr<const Picture> picture) { picture_ = std::move(picture); }
  // RGB, each 0..1; (1, 1, 1) shows the picture as it is.
  Vec3 tint() const { return tint_; }
  void setTint(Vec3 rgb) { tint_ = rgb; }
  // Opacity 0..1 (outside values are taken as the nearest end): 1 hides what lies behind the
  // image, below 1 blends the image over it (a popup's cover dims the game behind the popup).
  float alpha() const { return alpha_; }
  void setAlpha(float a) { alpha_ = a; }

 private:
  std::shared_ptr<const Picture> picture_;
  Vec3 tint_{1, 1, 1};
  float alpha_ = 1.0f;
};

}  // namespace engine
