// Look-ups by name happen here, in start, never per frame.
#include "engine/scene/Wiring.h"

#include <string>

#include "engine/platform/Log.h"
#include "engine/scene/Scene.h"

namespace engine {

// Look-ups ask the scene or a node and pass the result through checked(), which notes a miss and
// returns the node unchanged. Nothing here sets complete_ back to true, so one miss marks the
// whole Wiring. The owner and the consequence text are held by reference and view, so both must
// outlive it.
Wiring::Wiring(const Component& owner, std::string_view consequence)
    : owner_(owner), consequence_(consequence) {}

SceneNode* Wiring::find(std::string_view nameOrPath) {
  return checked(owner_.scene().find(nameOrPath), nameOrPath);
}

SceneNode* Wiring::findPath(std::string_view path) {
  return checked(owner_.scene().findPath(path), path);
}

SceneNode* Wiring::below(std::string_view path) {
  return checked(owner_.node().find(path), path);
}

SceneNode* Wiring::below(SceneNode* parent, std::string_view path) {
  if (!parent) return nullptr;
  SceneNode* n = parent->find(path);
  if (!n) {
    // Built only on a miss, so that a successful look-up makes no string.
    const std::string full = parent->path() + "/" + std::string(path);
    return checked(nullptr, full);
  }
  return n;
}

SceneNode* Wiring::checked(SceneNode* node, std::string_view what) {
  if (!node) {
    if (report_)
      Log::print(owner_.type().name(), " on ", owner_.node().path(), ": the scene has no \"", what,
                 "\"; ", consequence_);
    // Outside the report_ test, so a silent Wiring turns incomplete too.
    complete_ = false;
  }
  return node;
}

void Wiring::reportComponent(std::string_view what, std::string_view type) {
  if (report_)
    Log::print(owner_.type().name(), " on ", owner_.node().path(), ": \"", what, "\" has no ", type,
               "; ", consequence_);
  complete_ = false;
}

}  // namespace engine
