// Trace lines: {"frame":12,"step":10,"time":0.2,"fields":{"Player.ControllerScript.x":0.6}}.
#include "app/Tracer.h"

#include "engine/loop/Engine.h"

#include <charconv>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <ostream>

#include "engine/platform/FloatChars.h"
#include "engine/scene/Component.h"

namespace app {

// Changes floats in place, going down through arrays and objects; integers, strings and null stay
// as they are. Doubles are narrowed to float first, so digits beyond float precision are lost.
void roundFloats(nlohmann::json& v) {
  if (v.is_number_float()) {
    char buf[32];
    // One byte of the buffer is held back for the terminator that strtod needs.
    char* end =
        engine::formatShortest(buf, buf + sizeof buf - 1, static_cast<float>(v.get<double>()));
    *end = '\0';
    // Parsing the short text gives the double nearest to it, which dump() then prints with the
    // same few digits.
    v = std::strtod(buf, nullptr);
  } else if (v.is_structured()) {
    for (auto& e : v) roundFloats(e);
  }
}

Tracer::Tracer(std::vector<std::string> specs, std::ostream& out) : out_(out) {
  for (std::string& s : specs) {
    Target t;
    // Split from the right, so the node part may itself hold dots: "A.b.Comp.x" gives node "A.b",
    // component "Comp" and field "x".
    size_t fieldDot = s.rfind('.');
    size_t compDot = s.rfind('.', fieldDot - 1);
    t.node = s.substr(0, compDot);
    t.component = s.substr(compDot + 1, fieldDot - compDot - 1);
    t.field = s.substr(fieldDot + 1);
    t.spec = std::move(s);
    targets_.push_back(std::move(t));
  }
}

// Also called by afterPhysicsStep once the scene has destroyed something, since the raw owner
// pointers may then dangle. A target that cannot be resolved stays in the list with a null owner.
void Tracer::onSceneLoaded(engine::Engine& engine, const nlohmann::json&) {
  generation_ = engine.scene().destroyGeneration();
  problems_.clear();
  for (Target& t : targets_) {
    t.owner = nullptr;
    t.info = nullptr;
    engine::SceneNode* node = engine.scene().find(t.node);
    if (!node) node = engine.scene().findPath(t.node);
    if (!node) {
      problems_.push_back("--trace " + t.spec + ": no node \"" + t.node + "\" in the scene");
      continue;
    }
    // There is no early exit, so of several components with this type name the last one is traced.
    for (const auto& c : node->components())
      if (c->type().name() == t.component) t.owner = c.get();
    if (!t.owner) {
      problems_.push_back("--trace " + t.spec + ": node \"" + t.node + "\" has no " + t.component);
      continue;
    }
    t.info = t.owner->type().findField(t.field);
    if (!t.info) {
      problems_.push_back("--trace " + t.spec + ": " + t.component + " has no field \"" + t.field +
                          "\"");
      // afterPhysicsStep tests only `owner` before it uses `info`, so the two must be null
      // together.
      t.owner = nullptr;
    }
  }
}

void Tracer::afterPhysicsStep(engine::Engine& engine) {
  // Traced components may have been destroyed since: find them again.
  if (engine.scene().destroyGeneration() != generation_) {
    onSceneLoaded(engine, nlohmann::json());
    generation_ = engine.scene().destroyGeneration();
  }
  // Written by hand so that the keys keep the order of the line format and of --trace.
  line_.clear();
  line_ += "{\"frame\":" + std::to_string(engine.clock().frameCount());
  line_ += ",\"step\":" + std::to_string(engine.clock().stepCount());
  nlohmann::json time = engine.clock().timeExact();
  roundFloats(time);
  line_ += ",\"time\":" + time.dump() + ",\"fields\":{";
  for (size_t i = 0; i < targets_.size(); ++i) {
    const Target& t = targets_[i];
    nlohmann::json v;
    // An unresolved target leaves `v` null, so its key still appears in the line with the value
    // null.
    if (t.owner) t.info->codec->write(t.info->constAddress(*t.owner), v);
    roundFloats(v);
    if (i) line_ += ',';
    // Dumping the spec as a JSON string adds the quotes and escapes special characters in node
    // names.
    line_ += nlohmann::json(t.spec).dump() + ":" + v.dump();
  }
  line_ += "}}\n";
  out_ << line_;
}

}  // namespace app
