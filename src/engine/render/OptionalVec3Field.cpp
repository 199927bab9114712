// Reads and writes optional vectors by way of the plain vector codec, with null for none.
#include "engine/render/OptionalVec3Field.h"

#include <nlohmann/json.hpp>

namespace engine {

// Supplies the functions that read, write and copy an optional vector held behind an untyped
// pointer. Null is handled here and anything else goes to the plain vector codec, so both field
// types accept the same notation. The pointers must really point to a std::optional<Vec3>, as the
// casts check nothing.
const FieldCodec& FieldCodecFor<std::optional<Vec3>>::get() {
  // Built on the first call and kept until the program ends, so callers may hold on to the
  // reference.
  static const FieldCodec codec{"[x, y, z] or null",
                                [](const nlohmann::json& v, void* f, FieldReadContext& ctx) {
                                  auto& field = *static_cast<std::optional<Vec3>*>(f);
                                  if (v.is_null()) {
                                    field.reset();
                                    return true;
                                  }
                                  // Read into a local first: when the vector codec refuses the
                                  // value, the field keeps what it held before.
                                  Vec3 value;
                                  if (!FieldCodecFor<Vec3>::get().read(v, &value, ctx))
                                    return false;
                                  field = value;
                                  return true;
                                },
                                [](const void* f, nlohmann::json& out) {
                                  const auto& field = *static_cast<const std::optional<Vec3>*>(f);
                                  // Tests whether there is a vector, not what it holds, so (0, 0,
                                  // 0) is written as a vector and not as null.
                                  if (field)
                                    FieldCodecFor<Vec3>::get().write(&*field, out);
                                  else
                                    out = nullptr;
                                },
                                [](const void* from, void* to, const NodeRemap&) {
                                  *static_cast<std::optional<Vec3>*>(to) =
                                      *static_cast<const std::optional<Vec3>*>(from);
                                }};
  return codec;
}

}  // namespace engine
