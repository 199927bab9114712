// Reads and writes one reflected field of a component through its codec, the way content
// loading and the tracer do, so tests can check what content accepts and what a trace prints.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/ContentLibrary.h"
#include "engine/scene/FieldReadContext.h"
#include "engine/scene/Reflection.h"

namespace testing_support {

// The field's value as content and traces write it.
inline nlohmann::json writeReflectedField(const engine::Component& c, const std::string& key) {
  const engine::FieldInfo* field = c.type().findField(key);
  nlohmann::json out;
  if (!field) {
    ADD_FAILURE() << c.type().name() << " reflects no field " << key;
    return out;
  }
  field->codec->write(field->constAddress(c), out);
  return out;
}

// Whether content giving `value` for the field is accepted; the field takes it when it is.
inline bool readReflectedField(engine::Component& c, const std::string& key,
                               const nlohmann::json& value) {
  const engine::FieldInfo* field = c.type().findField(key);
  if (!field) {
    ADD_FAILURE() << c.type().name() << " reflects no field " << key;
    return false;
  }
  engine::ContentLibrary library(std::filesystem::temp_directory_path());
  std::vector<std::string> problems;
  engine::FieldReadContext ctx(library, "content.json", problems);
  return field->codec->read(value, field->address(c), ctx) && problems.empty();
}

}  // namespace testing_support
