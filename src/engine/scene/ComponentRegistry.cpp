// Name look-ups happen while content loads and components are created, never per frame.
#include "engine/scene/ComponentRegistry.h"

#include <atomic>

#include "engine/scene/Component.h"

namespace engine {

namespace {
// Looks component types up by name and gives each its place in the execution order. Stamps come
// from one counter for the whole process, so no two registries or table states share one, and a
// type's remembered order counts only under the stamp it was stored with.
uint64_t nextOrderStamp() {
  static std::atomic<uint64_t> last{0};
  return ++last;
}
}  // namespace

ComponentRegistry::ComponentRegistry() : orderStamp_(nextOrderStamp()) {}

ComponentRegistry& ComponentRegistry::global() {
  static ComponentRegistry registry;
  return registry;
}

void ComponentRegistry::add(const ComponentType& type) {
  types_[type.name()] = &type;
}

const ComponentType* ComponentRegistry::find(std::string_view name) const {
  auto it = types_.find(name);
  return it == types_.end() ? nullptr : it->second;
}

std::vector<const ComponentType*> ComponentRegistry::types() const {
  std::vector<const ComponentType*> all;
  all.reserve(types_.size());
  for (const auto& [name, type] : types_) all.push_back(type);
  return all;
}

void ComponentRegistry::setExecutionOrder(std::string_view typeName, int order) {
  order_[std::string(typeName)] = order;
  orderStamp_ = nextOrderStamp();
}

int ComponentRegistry::executionOrder(const ComponentType& type) const {
  // setExecutionOrder draws a new stamp, which outdates every remembered answer without visiting
  // the types; the map is searched again only at a type's next request.
  if (type.cachedOrderStamp_ == orderStamp_) return type.cachedOrder_;
  auto it = order_.find(type.name());
  type.cachedOrder_ = it == order_.end() ? 0 : it->second;
  type.cachedOrderStamp_ = orderStamp_;
  return type.cachedOrder_;
}

}  // namespace engine
