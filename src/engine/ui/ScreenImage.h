// An image control: a picture stretched over its rectangle and multiplied by a tint, such as an
// app card's icon. With no picture it is a plain rectangle of the tint colour. Pictures are
// shared, so that many controls can show one download.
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

 private:
  std::shared_ptr<const Picture> picture_;
  Vec3 tint_{1, 1, 1};
};

}  // namespace engine
