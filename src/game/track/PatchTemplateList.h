// The field type of the patch sequencer's template list, checked when content loads: the list
// must name at least one template, and each must carry a path record, a direct child whose
// name contains "CheckPoints" with a PathLineDrawer.
#pragma once

#include <utility>
#include <vector>

#include "engine/scene/Reflection.h"

namespace engine {
class SceneNode;
}

namespace game {

struct PatchTemplateList : std::vector<const engine::Template*> {
  using std::vector<const engine::Template*>::vector;
  PatchTemplateList() = default;
  PatchTemplateList(std::vector<const engine::Template*> templates)
      : std::vector<const engine::Template*>(std::move(templates)) {}
};

// The control-point group of a patch: the last direct child whose name contains
// "CheckPoints", or null.
engine::SceneNode* findCheckPointsGroup(const engine::SceneNode& patch);

}  // namespace game

namespace engine {

template <>
struct FieldCodecFor<game::PatchTemplateList> {
  static const FieldCodec& get();
};

}  // namespace engine
