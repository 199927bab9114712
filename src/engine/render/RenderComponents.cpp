// Registration of the drawing components with the global component registry.
#include "engine/render/RenderComponents.h"

#include "engine/render/Camera.h"
#include "engine/render/CullGroup.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ScreenTextLabel.h"
#include "engine/render/ShadowCaster.h"
#include "engine/render/TextLabel.h"
#include "engine/scene/ComponentRegistry.h"

namespace engine {

void registerRenderComponents() {
  ComponentRegistry& r = ComponentRegistry::global();
  r.add<Camera>();
  r.add<TextLabel>();
  r.add<MeshRenderer>();
  r.add<ScreenTextLabel>();
  r.add<CullGroup>();
  r.add<ShadowCaster>();
}

}  // namespace engine
