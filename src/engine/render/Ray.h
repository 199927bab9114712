// A half-line in world space: what a camera casts through a screen pixel, and what the game
// hands to physics ray casts.
#pragma once

#include "engine/math/Vec3.h"

namespace engine {

struct Ray {
  Vec3 origin;
  // Length 1.
  Vec3 direction;

  Vec3 pointAt(float distance) const { return origin + direction * distance; }
};

}  // namespace engine
