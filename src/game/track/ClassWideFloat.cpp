// Copies between instances do nothing: there is only the one shared value.
#include "game/track/ClassWideFloat.h"

#include <nlohmann/json.hpp>

namespace engine {

// Reads and writes the float behind the wrapper's pointer rather than the wrapper itself, so
// loading the field on one instance sets the value for the whole program; the pointer must
// therefore be set before the codec is used.
const FieldCodec& FieldCodecFor<game::ClassWideFloat>::get() {
  static const FieldCodec codec{"number",
                                [](const nlohmann::json& v, void* f, FieldReadContext& ctx) {
                                  return FieldCodecFor<float>::get().read(
                                      v, static_cast<game::ClassWideFloat*>(f)->value, ctx);
                                },
                                [](const void* f, nlohmann::json& out) {
                                  out = *static_cast<const game::ClassWideFloat*>(f)->value;
                                },
                                [](const void*, void*, const NodeRemap&) {}};
  return codec;
}

}  // namespace engine
