// A see-through cover over the whole screen (a popup's dimming), folded into the colours of
// what lies under it instead of blended over the finished picture: each pixel drawn under it
// becomes colour × keep + add, which is exactly what blending the cover's colour at its opacity
// over that pixel gives, for opaque and blended pixels alike. On a software rasteriser the
// blend of one more full-screen layer costs as much as a third of the whole street; the fold
// costs one multiply-add in the pixel shaders. The screen-control drawer finds the covers and
// tells the 3D renderer, whose shaders and clear colours take the veil.
#pragma once

#include <algorithm>

#include "engine/math/Vec3.h"

namespace engine {

struct ScreenVeil {
  float keep = 1.0f;  // 0..1, the share of the colour under the veil that still shows
  Vec3 add{0, 0, 0};  // RGB 0..1, what the covers themselves lend every pixel

  // The veil of one cover of colour `tint` (RGB 0..1) at opacity `alpha` (held to 0..1).
  static ScreenVeil ofCover(Vec3 tint, float alpha) {
    const float a = std::clamp(alpha, 0.0f, 1.0f);
    return {1.0f - a, tint * a};
  }
  // This veil with `over` laid on top of it: one veil for both.
  ScreenVeil beneath(const ScreenVeil& over) const {
    return {keep * over.keep, add * over.keep + over.add};
  }
  // True when nothing under it shows any more (an opaque cover).
  bool hidesAll() const { return keep <= 0.0f; }
  bool clear() const { return keep >= 1.0f && add == Vec3{0, 0, 0}; }
  // A colour (held to 0..1, as the framebuffer holds it) under the veil.
  Vec3 apply(Vec3 color) const {
    auto unit = [](float v) { return std::clamp(v, 0.0f, 1.0f); };
    return Vec3{unit(color.x), unit(color.y), unit(color.z)} * keep + add;
  }
  bool operator==(const ScreenVeil&) const = default;
};

}  // namespace engine
