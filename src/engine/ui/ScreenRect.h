// An axis-aligned rectangle on the screen in pixels, origin at the lower left: where a screen
// control lies, and what pointer hit tests check against.
#pragma once

#include "engine/math/Vec3.h"

namespace engine {

struct ScreenRect {
  Vec2 min;   // lower left corner, pixels
  Vec2 size;  // width and height, pixels, never negative

  Vec2 max() const { return min + size; }
  // Lower and left edges inside, upper and right edges outside, so that touching rectangles
  // never both claim a pixel.
  bool contains(Vec2 p) const {
    return p.x >= min.x && p.y >= min.y && p.x < min.x + size.x && p.y < min.y + size.y;
  }
};

}  // namespace engine
