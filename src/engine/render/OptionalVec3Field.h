// Field codec for an optional vector, such as a camera's clear colour: [x, y, z] in content, or
// null (or absent) for none. Include it where a component reflects a std::optional<Vec3>.
#pragma once

#include <optional>

#include "engine/math/Vec3.h"
// Reflection.h alone does not compile (it needs Component complete); Component.h brings both.
#include "engine/scene/Component.h"

namespace engine {

template <>
struct FieldCodecFor<std::optional<Vec3>> {
  static const FieldCodec& get();
};

}  // namespace engine
