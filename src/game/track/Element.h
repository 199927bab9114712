// One entry of the element generator's table: the pool of copies of one template, its weight,
// its kind and the ring cursor. Also the generator's template fields, checked when content
// loads, and the reflected form of the table for traces.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "engine/scene/Reflection.h"
#include "game/track/ElementType.h"

namespace engine {
class SceneNode;
}

namespace game {

// Highest template frequency content may give: pools are 7·frequency + 1 copies at most, all
// made at start.
inline constexpr int32_t kMaxElementFrequency = 100;

struct Element {
  // The pool: copies of the template made at start, children of "PFHandlesGroup".
  std::vector<engine::SceneNode*> tPrefabHandle;
  // The template's frequency: its weight in the random choice.
  int32_t iFrequency = 0;
  ElementType elementType = ElementType::Null;
  // Ring cursor: the pool entry the next placement takes, 0 to pool size - 1.
  int32_t iPrefabHandleIndex = 0;
};

// The element table as a field.
struct ElementTable : std::vector<Element> {
  using std::vector<Element>::vector;
};

// Obstacle templates: at least one, each with an ObstacleScript of kind SingleLaneObstacle or
// MultiLaneObstacle and a frequency of 0 to kMaxElementFrequency.
struct ObstacleTemplateList : std::vector<const engine::Template*> {
  using std::vector<const engine::Template*>::vector;
  ObstacleTemplateList() = default;
  ObstacleTemplateList(std::vector<const engine::Template*> templates)
      : std::vector<const engine::Template*>(std::move(templates)) {}
};

// Power-up templates: any number, each with a PowerupScript whose frequency is 0 to
// kMaxElementFrequency.
struct PickupTemplateList : std::vector<const engine::Template*> {
  using std::vector<const engine::Template*>::vector;
  PickupTemplateList() = default;
  PickupTemplateList(std::vector<const engine::Template*> templates)
      : std::vector<const engine::Template*>(std::move(templates)) {}
};

// The currency template: one, with a PowerupScript as above.
struct PickupTemplate {
  const engine::Template* value = nullptr;
  PickupTemplate() = default;
  PickupTemplate(const engine::Template* t) : value(t) {}
  operator const engine::Template*() const { return value; }
  const engine::Template* operator->() const { return value; }
};

}  // namespace game

namespace engine {

template <>
struct FieldCodecFor<game::ElementTable> {
  static const FieldCodec& get();
};
template <>
struct FieldCodecFor<game::ObstacleTemplateList> {
  static const FieldCodec& get();
};
template <>
struct FieldCodecFor<game::PickupTemplateList> {
  static const FieldCodec& get();
};
template <>
struct FieldCodecFor<game::PickupTemplate> {
  static const FieldCodec& get();
};

}  // namespace engine
