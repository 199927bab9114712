// Registers every engine, game and service component type with the component registry, so
// that scene content can name them, and sets the execution-order table.
#include "app/registerComponents.h"

#include <nlohmann/json.hpp>

#include "app/DemoWanderer.h"
#include "engine/render/RenderComponents.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/ui/UiComponents.h"

namespace app {

void registerGameComponents() {
  static bool done = false;
  if (done) return;
  done = true;
  auto& registry = engine::ComponentRegistry::global();
  engine::registerRenderComponents();
  engine::registerUiComponents();
  registry.add<DemoWanderer>();
}

void fillRunSummary(engine::Engine&, nlohmann::ordered_json&) {}

}  // namespace app
