// Prints chosen component fields as one JSON line per physics step (--trace), read through
// field reflection. Targets are resolved at every scene load, never per step.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "engine/loop/EngineSystem.h"
#include "engine/scene/Reflection.h"

namespace app {

class Tracer : public engine::EngineSystem {
 public:
  // `specs` are "Node.Component.field"; the node part is a name or a slash path.
  Tracer(std::vector<std::string> specs, std::ostream& out);

  // Problems of the last resolution ("no node \"X\""); empty when every target was found.
  const std::vector<std::string>& problems() const { return problems_; }

  void onSceneLoaded(engine::Engine& engine, const nlohmann::json& settings) override;
  void afterPhysicsStep(engine::Engine& engine) override;

 private:
  struct Target {
    std::string spec;
    std::string node, component, field;
    engine::Component* owner = nullptr;
    const engine::FieldInfo* info = nullptr;
  };
  std::vector<Target> targets_;
  std::vector<std::string> problems_;
  std::ostream& out_;
  uint64_t generation_ = 0;
  std::string line_;
};

// A JSON value with every float written in its shortest form (0.6f as 0.6, not 0.6000000238).
void roundFloats(nlohmann::json& value);

}  // namespace app
