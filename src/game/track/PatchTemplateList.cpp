// Each problem names the template by its resource path, reported at the field's JSON path.
#include "game/track/PatchTemplateList.h"

#include <nlohmann/json.hpp>
#include <string>

#include "engine/scene/FieldReadContext.h"
#include "engine/scene/Template.h"
#include "game/track/PathLineDrawer.h"

namespace game {

// Looks at direct children only, so a match deeper in the patch is not found. The loop runs on
// after a match, which lets a later child replace an earlier one.
engine::SceneNode* findCheckPointsGroup(const engine::SceneNode& patch) {
  engine::SceneNode* group = nullptr;
  for (size_t i = 0; i < patch.childCount(); ++i)
    if (patch.childAt(i)->name().find("CheckPoints") != std::string::npos) group = patch.childAt(i);
  return group;
}

}  // namespace game

namespace engine {

namespace {

using Base = std::vector<const Template*>;

// Reads into a local list and assigns the field only after every check has passed, so a failed
// read leaves the field's old value alone. The checks carry on after a problem, so one load
// reports all bad entries and not just the first.
bool readPatchList(const nlohmann::json& value, void* field, FieldReadContext& ctx) {
  Base templates;
  if (!FieldCodecFor<Base>::get().read(value, &templates, ctx)) return false;
  bool good = true;
  if (templates.empty()) {
    ctx.problem("PatchesRandomizer.patchesPrefabs is empty; at least one patch template is needed");
    good = false;
  }
  for (size_t i = 0; i < templates.size(); ++i) {
    const Template* t = templates[i];
    // This test must come before t->root() below. Indexing value[i] relies on the base codec
    // giving one template per JSON element, in the same order.
    if (!t) {
      // A template that failed to load has been reported by the loader already.
      if (value[i].is_null()) {
        ctx.problem("PatchesRandomizer.patchesPrefabs entry " + std::to_string(i) +
                    " names no template");
        good = false;
      }
      continue;
    }
    SceneNode* group = game::findCheckPointsGroup(t->root());
    if (!group) {
      ctx.problem("patch template \"" + t->resourcePath() +
                  "\" has no direct child whose name contains \"CheckPoints\"");
      // The group test comes first because the component lookup goes through the group pointer.
      good = false;
    } else if (!group->getComponent<game::PathLineDrawer>()) {
      ctx.problem("patch template \"" + t->resourcePath() + "\": \"" + group->name() +
                  "\" has no PathLineDrawer path record");
      good = false;
    }
  }
  if (!good) {
    ctx.markReported();
    return false;
  }
  *static_cast<game::PatchTemplateList*>(field) = std::move(templates);
  return true;
}

}  // namespace

// The codec is built on the first call and shared by later ones. Writing goes through the base
// list codec, so the output has the form readPatchList takes in. Copying ignores the node remap:
// the entries point to templates, and both lists then refer to the same ones.
const FieldCodec& FieldCodecFor<game::PatchTemplateList>::get() {
  static const FieldCodec codec{"list of patch template paths", readPatchList,
                                [](const void* f, nlohmann::json& out) {
                                  const Base& templates =
                                      *static_cast<const game::PatchTemplateList*>(f);
                                  FieldCodecFor<Base>::get().write(&templates, out);
                                },
                                [](const void* from, void* to, const NodeRemap&) {
                                  *static_cast<game::PatchTemplateList*>(to) =
                                      *static_cast<const game::PatchTemplateList*>(from);
                                }};
  return codec;
}

}  // namespace engine
