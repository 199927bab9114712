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

// A frequency is any weight from 0 up. The pools made at start grow with it (up to
// 7·frequency + 1 copies), but only up to this frequency: beyond it an element is chosen
// nearly every time anyway, and the track never holds more copies of it than such a pool.
inline constexpr int32_t kLargestPooledFrequency = 100;

// The copies made at start for an element of `frequency`, `perFrequency` copies a unit.
inline int32_t poolCopies(int32_t frequency, int32_t perFrequency) {
  return perFrequency *
             (frequency < kLargestPooledFrequency ? frequency : kLargestPooledFrequency) +
         1;
}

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
// MultiLaneObstacle and a frequency of 0 or more.
struct ObstacleTemplateList : std::vector<const engine::Template*> {
  using std::vector<const engine::Template*>::vector;
  ObstacleTemplateList() = default;
  ObstacleTemplateList(std::vector<const engine::Template*> templates)
      : std::vector<const engine::Template*>(std::move(templates)) {}
};

// Power-up templates: any number, each with a PowerupScript whose frequency is 0 or more.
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
