// The catalogue reader. The answer is outside input: every member is type-checked, and a
// refusal names the member so that a server problem can be found from one log line.
#include "services/MoreappsArray.h"

#include <nlohmann/json.hpp>

namespace services {

namespace {

const char* typeName(const nlohmann::json& j) {
  return j.type_name();
}

}  // namespace

bool MoreappsArray::parse(std::string_view text, MoreappsArray& out, std::string& problem) {
  const nlohmann::json j = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
  if (j.is_discarded()) {
    problem = "not JSON";
    return false;
  }
  if (!j.is_object()) {
    problem = std::string("expected a JSON object, got ") + typeName(j);
    return false;
  }
  auto list = j.find("output");
  if (list == j.end()) {
    problem = "no \"output\" member";
    return false;
  }
  if (!list->is_array()) {
    problem = std::string("\"output\" should be an array, got ") + typeName(*list);
    return false;
  }
  struct Member {
    const char* name;
    std::string MoreAppsData::*field;
  };
  static const Member kMembers[] = {
      {"id", &MoreAppsData::id},
      {"appName", &MoreAppsData::appName},
      {"appInfo", &MoreAppsData::appInfo},
      {"appUrl", &MoreAppsData::appUrl},
      {"appIcon", &MoreAppsData::appIcon},
      {"appBanner", &MoreAppsData::appBanner},
      {"createdDate", &MoreAppsData::createdDate},
  };
  MoreappsArray read;
  read.output.reserve(list->size());
  for (size_t i = 0; i < list->size(); ++i) {
    const nlohmann::json& entry = (*list)[i];
    const std::string where = "output[" + std::to_string(i) + "]";
    if (!entry.is_object()) {
      problem = where + " should be an object, got " + typeName(entry);
      return false;
    }
    MoreAppsData record;
    for (const Member& m : kMembers) {
      auto it = entry.find(m.name);
      if (it == entry.end() || it->is_null()) continue;
      if (!it->is_string()) {
        problem = where + "." + m.name + " should be a string, got " + typeName(*it);
        return false;
      }
      record.*m.field = it->get<std::string>();
    }
    read.output.push_back(std::move(record));
  }
  out = std::move(read);
  return true;
}

std::string MoreappsArray::check(std::string_view text) {
  MoreappsArray ignored;
  std::string problem;
  return parse(text, ignored, problem) ? std::string() : problem;
}

}  // namespace services
