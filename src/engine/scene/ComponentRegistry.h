// The component types content may name, and the execution-order table that fixes start order
// and per-frame order. Filled once at start-up by the application and by tests.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/Reflection.h"

namespace engine {

class ComponentRegistry {
 public:
  ComponentRegistry();
  static ComponentRegistry& global();

  void add(const ComponentType& type);
  template <class T>
  void add() {
    add(T::staticType());
  }
  const ComponentType* find(std::string_view name) const;
  // Every registered type, by name.
  std::vector<const ComponentType*> types() const;

  // Lower runs first; types not in the table have order 0.
  void setExecutionOrder(std::string_view typeName, int order);
  int executionOrder(const ComponentType& type) const;

 private:
  std::map<std::string, const ComponentType*, std::less<>> types_;
  std::map<std::string, int, std::less<>> order_;
  // Names this registry and the state of its order table, unique across registries; the
  // types keep the answer they were last given under it.
  uint64_t orderStamp_;
};

}  // namespace engine
