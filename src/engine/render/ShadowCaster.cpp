// The shadow caster has no fields; the renderer reads its presence.
#include "engine/render/ShadowCaster.h"

namespace engine {

ENGINE_DEFINE_COMPONENT(ShadowCaster)

void ShadowCaster::describe(TypeBuilder<ShadowCaster>&) {}

}  // namespace engine
