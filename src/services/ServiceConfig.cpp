// Reads the "services" object of the user configuration. The file is checked whole before any
// value is taken, so that a half-valid file never mixes with the defaults.
#include "services/ServiceConfig.h"

#include <nlohmann/json.hpp>

#include "engine/platform/Application.h"
#include "engine/platform/FileText.h"
#include "engine/platform/Log.h"
#include "engine/platform/Text.h"

namespace services {

namespace {

using nlohmann::json;

// Reads one optional member; false (with `problem` set) when it has the wrong type.
template <class T>
bool readMember(const json& object, const char* name, const char* section, T& out,
                std::string& problem) {
  auto it = object.find(name);
  // An absent member is no error: `out` is left untouched and keeps the default it was constructed
  // with.
  if (it == object.end()) return true;
  bool ok = false;
  // The JSON type must match exactly, with no conversion: for a bool, both 1 and "true" are
  // refused.
  if constexpr (std::is_same_v<T, bool>)
    ok = it->is_boolean();
  else
    ok = it->is_string();
  if (!ok) {
    // Gives the full path of the member, for example "services/ads/noFill: expected true or
    // false".
    problem = std::string("services/") + section + "/" + name + ": expected " +
              (std::is_same_v<T, bool> ? "true or false" : "a string");
    return false;
  }
  // The configured messages end up in log lines: kept to one line, odd bytes shown escaped.
  if constexpr (std::is_same_v<T, bool>)
    out = it->get<T>();
  else
    out = engine::escapedForLog(it->get<std::string>());
  return true;
}

// Finds one optional section and passes it to `read`. False means that `problem` is set, either
// here or by `read`.
bool readSection(const json& services, const char* section, std::string& problem,
                 const std::function<bool(const json&)>& read) {
  auto it = services.find(section);
  if (it == services.end()) return true;
  if (!it->is_object()) {
    problem = std::string("services/") + section + ": expected an object";
    return false;
  }
  return read(*it);
}

}  // namespace

ServiceConfig ServiceConfig::parse(std::string_view text, const std::string& where) {
  ServiceConfig defaults;
  // The null callback and the false turn exceptions off: bad text comes back as a discarded value,
  // which has to be tested before the root is used.
  json root = json::parse(text, nullptr, false);
  if (root.is_discarded()) {
    engine::Log::print("Service configuration ", where, ": not valid JSON; using the defaults");
    return defaults;
  }
  if (!root.is_object()) {
    engine::Log::print("Service configuration ", where,
                       ": expected a JSON object at the top; using the defaults");
    return defaults;
  }
  auto services = root.find("services");
  // A file without a "services" member is valid, so nothing is logged.
  if (services == root.end()) return defaults;
  std::string problem;
  // The readers write into `c` as they go, so after an error it may be partly filled. That is why
  // failures return the separate `defaults`: with a valid "offline": true followed by "noFill":
  // "yes", signInOffline still comes back false.
  ServiceConfig c;
  bool ok = services->is_object();
  if (!ok) problem = "services: expected an object";
  // Each step runs only while `ok` holds, and the && inside the readers stops in the same way, so
  // `problem` names the first error met in this order and later sections are not looked at.
  ok = ok && readSection(*services, "gameServices", problem, [&](const json& s) {
         return readMember(s, "offline", "gameServices", c.signInOffline, problem) &&
                readMember(s, "offlineMessage", "gameServices", c.signInOfflineMessage, problem);
       });
  ok = ok && readSection(*services, "ads", problem, [&](const json& s) {
         return readMember(s, "initFails", "ads", c.adsInitFails, problem) &&
                readMember(s, "initFailMessage", "ads", c.adsInitFailMessage, problem) &&
                readMember(s, "noFill", "ads", c.adsNoFill, problem) &&
                readMember(s, "noFillMessage", "ads", c.adsNoFillMessage, problem);
       });
  // Read by hand instead of through readMember(), because the address needs a check of its own and
  // must not be stored in escaped form.
  ok = ok && readSection(*services, "store", problem, [&](const json& s) {
         auto it = s.find("rateUrl");
         if (it == s.end()) return true;
         if (!it->is_string()) {
           problem = "services/store/rateUrl: expected a string";
           return false;
         }
         const std::string url = it->get<std::string>();
         // An empty answer means the address is accepted. A refused one fails the whole
         // configuration, not just this member, and is escaped because it is quoted in the log
         // line.
         if (const std::string why = engine::Application::linkProblem(url); !why.empty()) {
           problem = "services/store/rateUrl \"" + engine::escapedForLog(url) + "\": " + why;
           return false;
         }
         c.rateUrl = std::string(engine::trimmed(url));
         return true;
       });
  if (!ok) {
    engine::Log::print("Service configuration ", where, ": ", problem, "; using the defaults");
    return defaults;
  }
  return c;
}

ServiceConfig ServiceConfig::load(const std::filesystem::path& file) {
  // The error_code overload does not throw; it answers false when the check itself fails, so such
  // a file counts as missing and gives the defaults without a log line.
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return ServiceConfig{};
  std::string text, problem;
  // A file that exists but cannot be read is reported, unlike a missing one.
  if (!engine::readTextFile(file, text, problem)) {
    engine::Log::print("Service configuration ", file, ": ", problem, "; using the defaults");
    return ServiceConfig{};
  }
  // The path goes along only to name the file in log lines.
  return parse(text, file.string());
}

}  // namespace services
