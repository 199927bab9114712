// Reading goes through the plain list and float codecs, then the record's own rules; a
// problem is reported once, at the field's JSON path in the template's file.
#include "game/track/PathRecordFields.h"

#include <cmath>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/scene/FieldReadContext.h"

namespace engine {

namespace {

// Supplies the codecs that load, save and copy a path table and a path length. Each reader parses
// into a local through the stock codec, checks the value and assigns the field last, so a rejected
// value leaves the field as it was. Each get() returns one static codec that pairs its reader with
// a writer and a copier.
bool finite(Vec3 v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool readPointTable(const nlohmann::json& value, void* field, FieldReadContext& ctx) {
  std::vector<Vec3> points;
  if (!FieldCodecFor<std::vector<Vec3>>::get().read(value, &points, ctx)) return false;
  // The count is tested before any point is looked at: a list of 3 is refused here, a list of
  // exactly 4 goes on.
  if (points.size() < game::kMinimumPathPoints) {
    ctx.problem("PathLineDrawer.Parameterized_CPPositions holds " + std::to_string(points.size()) +
                " points; the path needs at least " + std::to_string(game::kMinimumPathPoints) +
                " (a baked record has 53)");
    ctx.markReported();
    return false;
  }
  // One NaN or infinite coordinate rejects the whole table. The scan stops at the first such
  // point, so the message names a single index, counted from 0.
  for (size_t i = 0; i < points.size(); ++i) {
    if (!finite(points[i])) {
      ctx.problem("PathLineDrawer.Parameterized_CPPositions point " + std::to_string(i) +
                  " is not a finite number");
      ctx.markReported();
      return false;
    }
  }
  *static_cast<game::PathPointTable*>(field) = std::move(points);
  return true;
}

bool readPathLength(const nlohmann::json& value, void* field, FieldReadContext& ctx) {
  float length = 0.0f;
  if (!FieldCodecFor<float>::get().read(value, &length, ctx)) return false;
  // The negated comparison also catches NaN, for which length > 0 is false. Positive infinity
  // passes that half and is stopped by isfinite.
  if (!(length > 0.0f) || !std::isfinite(length)) {
    ctx.problem("PathLineDrawer.fPathLength is " + value.dump() +
                "; a path length must be above 0 (bake the template)");
    ctx.markReported();
    return false;
  }
  static_cast<game::PathLengthValue*>(field)->value = length;
  return true;
}

}  // namespace

const FieldCodec& FieldCodecFor<game::PathPointTable>::get() {
  static const FieldCodec codec{
      "list of at least 4 [x, y, z]", readPointTable,
      [](const void* f, nlohmann::json& out) {
        // The codec hands over an untyped pointer, so the field is cast to its real type first and
        // then bound to its vector base, which is what the list codec reads.
        const std::vector<Vec3>& points = *static_cast<const game::PathPointTable*>(f);
        FieldCodecFor<std::vector<Vec3>>::get().write(&points, out);
      },
      [](const void* from, void* to, const NodeRemap&) {
        *static_cast<game::PathPointTable*>(to) = *static_cast<const game::PathPointTable*>(from);
      }};
  return codec;
}

const FieldCodec& FieldCodecFor<game::PathLengthValue>::get() {
  static const FieldCodec codec{"number above 0", readPathLength,
                                [](const void* f, nlohmann::json& out) {
                                  out = static_cast<const game::PathLengthValue*>(f)->value;
                                },
                                [](const void* from, void* to, const NodeRemap&) {
                                  *static_cast<game::PathLengthValue*>(to) =
                                      *static_cast<const game::PathLengthValue*>(from);
                                }};
  return codec;
}

}  // namespace engine
