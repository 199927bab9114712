// The cull group's fields; the renderer does the culling.
#include "engine/render/CullGroup.h"

namespace engine {

ENGINE_DEFINE_COMPONENT(CullGroup)

void CullGroup::describe(TypeBuilder<CullGroup>& t) {
  t.field<&CullGroup::center>("center").field<&CullGroup::radius>("radius");
}

}  // namespace engine
