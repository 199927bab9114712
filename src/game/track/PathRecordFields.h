// The field types of a patch's stored path record (PathLineDrawer), checked when content
// loads: a table of fewer than 4 points, or a length that is not above 0, would make the path
// geometry read past its table or divide by zero, so the loader rejects the template instead.
#pragma once

#include <utility>
#include <vector>

#include "engine/math/Vec3.h"
#include "engine/scene/Reflection.h"

namespace game {

// Fewest points the spline evaluation can use (one section between two guide points).
inline constexpr size_t kMinimumPathPoints = 4;

// A table of path points; behaves as the vector it is.
struct PathPointTable : std::vector<engine::Vec3> {
  using std::vector<engine::Vec3>::vector;
  PathPointTable() = default;
  PathPointTable(std::vector<engine::Vec3> points) : std::vector<engine::Vec3>(std::move(points)) {}
};

// A path length in world units; converts to and from float.
struct PathLengthValue {
  float value = 3000.0f;
  constexpr PathLengthValue() = default;
  constexpr PathLengthValue(float v) : value(v) {}
  constexpr operator float() const { return value; }
};

}  // namespace game

namespace engine {

template <>
struct FieldCodecFor<game::PathPointTable> {
  static const FieldCodec& get();
};
template <>
struct FieldCodecFor<game::PathLengthValue> {
  static const FieldCodec& get();
};

}  // namespace engine
