// Each template problem names the template by its resource path, reported at the field's JSON
// path, so that a bad obstacle or pickup stops the scene from loading instead of a run.
#include "game/track/Element.h"

#include <nlohmann/json.hpp>
#include <string>

#include "engine/scene/FieldReadContext.h"
#include "engine/scene/SceneNode.h"
#include "engine/scene/Template.h"
#include "game/pickups/PowerupScript.h"
#include "game/track/ObstacleScript.h"

namespace engine {

namespace {

using json = nlohmann::json;
using TemplateVector = std::vector<const Template*>;

// There is no upper limit here, because poolCopies caps the pool size for large frequencies by
// itself.
bool frequencyInRange(int32_t frequency) {
  return frequency >= 0;
}

std::string frequencyProblem(const Template& t, const char* component, int32_t frequency) {
  return "template \"" + t.resourcePath() + "\": " + component + ".frequency is " +
         std::to_string(frequency) + "; it must be 0 or more";
}

// The problem with one obstacle template, or "" when it is fine.
std::string obstacleProblem(const Template& t) {
  // The checks run from the component to its kind to its frequency and stop at the first problem,
  // so a template yields one message at a time.
  const auto* script = t.getComponent<game::ObstacleScript>();
  if (!script) return "obstacle template \"" + t.resourcePath() + "\" has no ObstacleScript";
  const auto kind = script->obstacleAreaType;
  if (kind != game::ElementType::SingleLaneObstacle && kind != game::ElementType::MultiLaneObstacle)
    return "obstacle template \"" + t.resourcePath() + "\": ObstacleScript.obstacleAreaType is " +
           std::to_string(static_cast<int>(kind)) +
           "; it must be 0 (SingleLaneObstacle) or 1 (MultiLaneObstacle)";
  if (!frequencyInRange(script->frequency))
    return frequencyProblem(t, "ObstacleScript", script->frequency);
  return {};
}

// Serves the power-up list and the single currency template alike, since both need a
// PowerupScript.
std::string pickupProblem(const Template& t) {
  const auto* script = t.getComponent<game::PowerupScript>();
  if (!script) return "pickup template \"" + t.resourcePath() + "\" has no PowerupScript";
  if (!frequencyInRange(script->frequency))
    return frequencyProblem(t, "PowerupScript", script->frequency);
  return {};
}

// Reads a list of template paths and checks each template with `check`.
bool readCheckedList(const json& value, TemplateVector& out, FieldReadContext& ctx,
                     const char* field, bool needOne, std::string (*check)(const Template&)) {
  // Read into a local list, so that the field keeps its old value when a check fails.
  TemplateVector templates;
  if (!FieldCodecFor<TemplateVector>::get().read(value, &templates, ctx)) return false;
  bool good = true;
  // Set for obstacles only: the generator falls back on entry 0, which has to be an obstacle,
  // while a game without power-ups is allowed.
  if (needOne && templates.empty()) {
    ctx.problem(std::string("ElementsGenerator.") + field + " is empty; at least one is needed");
    good = false;
  }
  // Goes on after a bad entry, so one load reports the problems of the whole list instead of the
  // first alone.
  for (size_t i = 0; i < templates.size(); ++i) {
    const Template* t = templates[i];
    // The index i is used for both the templates and the JSON list, which relies on the two having
    // matching entries.
    if (!t) {
      // A template that failed to load has been reported by the loader already.
      if (value[i].is_null())
        ctx.problem(std::string("ElementsGenerator.") + field + " entry " + std::to_string(i) +
                    " names no template");
      good = false;
      continue;
    }
    // An empty string means the template passed; other text is the message to report.
    if (std::string p = check(*t); !p.empty()) {
      ctx.problem(p);
      good = false;
    }
  }
  // The messages above already say what is wrong, so the read is marked as reported before it
  // fails.
  if (!good) {
    ctx.markReported();
    return false;
  }
  out = std::move(templates);
  return true;
}

// The field is cast to its own list type first, and then binds to the plain vector that
// readCheckedList fills.
bool readObstacleList(const json& value, void* field, FieldReadContext& ctx) {
  return readCheckedList(value, *static_cast<game::ObstacleTemplateList*>(field), ctx,
                         "obstaclePrefabs", true, obstacleProblem);
}

bool readPickupList(const json& value, void* field, FieldReadContext& ctx) {
  return readCheckedList(value, *static_cast<game::PickupTemplateList*>(field), ctx,
                         "powerupPrefabs", false, pickupProblem);
}

bool readPickup(const json& value, void* field, FieldReadContext& ctx) {
  // Read into a plain pointer, because the field is a PickupTemplate and the pointer codec expects
  // the address of a pointer. The field is set only after the checks pass.
  const Template* t = nullptr;
  if (!FieldCodecFor<const Template*>::get().read(value, &t, ctx)) return false;
  if (!t) {
    // Only an explicit null is reported here; a path was given in the other case, and this
    // function adds no message of its own.
    if (value.is_null()) {
      ctx.problem("ElementsGenerator.currencyPrefab names no template");
      ctx.markReported();
    }
    return false;
  }
  if (std::string p = pickupProblem(*t); !p.empty()) {
    ctx.problem(p);
    ctx.markReported();
    return false;
  }
  static_cast<game::PickupTemplate*>(field)->value = t;
  return true;
}

// A missing key counts as success and leaves the caller's default in place. A value of another
// type fails, and so does 2.0, which JSON holds as a floating-point number.
bool readInt(const json& v, const char* key, int32_t& out) {
  auto it = v.find(key);
  if (it == v.end()) return true;
  if (!it->is_number_integer()) return false;
  out = it->get<int32_t>();
  return true;
}

bool readElementTable(const json& value, void* field, FieldReadContext& ctx) {
  auto& table = *static_cast<game::ElementTable*>(field);
  if (!value.is_array()) return false;
  // Sized first: the node slots handed on must not move.
  table.assign(value.size(), game::Element{});
  for (size_t i = 0; i < value.size(); ++i) {
    const json& e = value[i];
    game::Element& out = table[i];
    if (!e.is_object()) return false;
    // Starts from the record's default, so an entry without "elementType" stays Null. The number
    // goes through an int32_t because readInt cannot write to the enum.
    int32_t kind = static_cast<int32_t>(out.elementType);
    if (!readInt(e, "iFrequency", out.iFrequency) || !readInt(e, "elementType", kind) ||
        !readInt(e, "iPrefabHandleIndex", out.iPrefabHandleIndex))
      return false;
    out.elementType = static_cast<game::ElementType>(kind);
    if (auto h = e.find("tPrefabHandle"); h != e.end()) {
      if (!h->is_array()) return false;
      // This list too gets its full size before the address of a slot is handed on, since growing
      // it later would move the slots.
      out.tPrefabHandle.assign(h->size(), nullptr);
      for (size_t k = 0; k < h->size(); ++k) {
        const json& path = (*h)[k];
        // The slot stays null, which matches the writer: it puts null for an empty slot, so
        // positions in the pool survive a round trip.
        if (path.is_null()) continue;
        if (!path.is_string()) return false;
        ctx.deferNode(&out.tPrefabHandle[k], path.get<std::string>());
      }
    }
  }
  return true;
}

// Writes the same four keys that readElementTable looks up, with nodes as paths and the kind as
// its integer, so a written table can be read back.
void writeElementTable(const void* field, json& out) {
  const auto& table = *static_cast<const game::ElementTable*>(field);
  out = json::array();
  for (const game::Element& e : table) {
    json handles = json::array();
    for (const SceneNode* n : e.tPrefabHandle) handles.push_back(n ? json(n->path()) : json());
    out.push_back({{"tPrefabHandle", std::move(handles)},
                   {"iFrequency", e.iFrequency},
                   {"elementType", static_cast<int32_t>(e.elementType)},
                   {"iPrefabHandleIndex", e.iPrefabHandleIndex}});
  }
}

void copyElementTable(const void* from, void* to, const NodeRemap& remap) {
  const auto& src = *static_cast<const game::ElementTable*>(from);
  auto& dst = *static_cast<game::ElementTable*>(to);
  // The plain copy still points at the source's nodes; the loop then redirects each handle that is
  // set through the remap, so a copied generator uses its own pool.
  dst = src;
  for (game::Element& e : dst)
    for (SceneNode*& n : e.tPrefabHandle)
      if (n) n = detail::remapNode(n, remap);
}

}  // namespace

// The codec is a function-local static, built on the first call and shared by later ones. Its
// parts are the description, the reader, the writer and the copier.
const FieldCodec& FieldCodecFor<game::ElementTable>::get() {
  static const FieldCodec codec{"list of element records", readElementTable, writeElementTable,
                                copyElementTable};
  return codec;
}

const FieldCodec& FieldCodecFor<game::ObstacleTemplateList>::get() {
  static const FieldCodec codec{"list of obstacle template paths", readObstacleList,
                                [](const void* f, json& out) {
                                  // Converted to the vector type before its address is passed on,
                                  // because the vector codec gets a void pointer and casts it
                                  // straight back to that type.
                                  const TemplateVector& templates =
                                      *static_cast<const game::ObstacleTemplateList*>(f);
                                  FieldCodecFor<TemplateVector>::get().write(&templates, out);
                                },
                                [](const void* from, void* to, const NodeRemap&) {
                                  *static_cast<game::ObstacleTemplateList*>(to) =
                                      *static_cast<const game::ObstacleTemplateList*>(from);
                                }};
  return codec;
}

// Templates are not nodes of the copied tree, so copying the list takes the pointers as they are
// and needs no remap.
const FieldCodec& FieldCodecFor<game::PickupTemplateList>::get() {
  static const FieldCodec codec{"list of pickup template paths", readPickupList,
                                [](const void* f, json& out) {
                                  const TemplateVector& templates =
                                      *static_cast<const game::PickupTemplateList*>(f);
                                  FieldCodecFor<TemplateVector>::get().write(&templates, out);
                                },
                                [](const void* from, void* to, const NodeRemap&) {
                                  *static_cast<game::PickupTemplateList*>(to) =
                                      *static_cast<const game::PickupTemplateList*>(from);
                                }};
  return codec;
}

const FieldCodec& FieldCodecFor<game::PickupTemplate>::get() {
  static const FieldCodec codec{
      "pickup template path", readPickup,
      [](const void* f, json& out) {
        // The pointer is taken out into a local, so that the pointer codec is given the address of
        // a real pointer.
        const Template* t = static_cast<const game::PickupTemplate*>(f)->value;
        FieldCodecFor<const Template*>::get().write(&t, out);
      },
      [](const void* from, void* to, const NodeRemap&) {
        *static_cast<game::PickupTemplate*>(to) = *static_cast<const game::PickupTemplate*>(from);
      }};
  return codec;
}

}  // namespace engine
