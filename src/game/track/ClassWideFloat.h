// A reflected window onto a class-wide (static) float, so that content and traces can name a
// value the whole program shares as if it were a field of each instance.
#pragma once

#include "engine/scene/Reflection.h"

namespace game {

struct ClassWideFloat {
  float* value;
};

}  // namespace game

namespace engine {

template <>
struct FieldCodecFor<game::ClassWideFloat> {
  static const FieldCodec& get();
};

}  // namespace engine
