// Registers every engine, game and service component type with the component registry, so
// that scene content can name them, and sets the execution-order table.
#include "app/registerComponents.h"

#include <nlohmann/json.hpp>

#include "app/DemoWanderer.h"
#include "engine/scene/ComponentRegistry.h"

namespace app {

void registerGameComponents() {
  static bool done = false;
  if (done) return;
  done = true;
  auto& registry = engine::ComponentRegistry::global();
  registry.add<DemoWanderer>();
}

void fillRunSummary(engine::Engine&, nlohmann::ordered_json&) {}

}  // namespace app
