// Reads the catalogue address from the user configuration on demand, so that an edited file
// takes effect at the next fetch.
#include "services/MoreAppsConfig.h"
#include "engine/platform/Text.h"

#include <nlohmann/json.hpp>
#include <system_error>

#include "engine/platform/DataPaths.h"
#include "engine/platform/FileText.h"
#include "engine/platform/Log.h"
#include "services/MoreAppsData.h"
#include "services/MoreappsArray.h"

namespace services {

namespace {

// Settles which catalogue address is used and how many records are kept. An override, held here
// for the whole process, wins over the configuration file, which is otherwise read again at each
// call. The two methods that read the file hand its text to their From counterparts, which do the
// parsing. A missing or unusable setting gives an empty address or the default limit, and
// catalogueRequestUrl then checks a base address and extends it.
std::optional<std::string>& overrideUrl() {
  static std::optional<std::string> url;
  return url;
}

}  // namespace

std::string MoreAppsConfig::catalogueUrl() {
  if (overrideUrl()) return MoreAppsData::trimmed(*overrideUrl());
  const std::filesystem::path file = engine::DataPaths::configFile();
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return {};
  std::string text, problem;
  if (!engine::readTextFile(file, text, problem)) {
    engine::Log::print(file, ": ", problem, "; no catalogue server address read from it");
    return {};
  }
  return catalogueUrlFrom(text, file.string());
}

std::string MoreAppsConfig::catalogueUrlFrom(std::string_view text, const std::string& where) {
  // With exceptions turned off, bad JSON comes back as a discarded value, which the next test
  // catches.
  const nlohmann::json config = nlohmann::json::parse(text, nullptr, false);
  if (config.is_discarded() || !config.is_object()) {
    engine::Log::print(where, ": not a JSON object; no catalogue server address read from it");
    return {};
  }
  auto it = config.find("catalogueUrl");
  // A missing key or a null means no server is configured, so it is not logged; a value of the
  // wrong type is.
  if (it == config.end() || it->is_null()) return {};
  if (!it->is_string()) {
    engine::Log::print(where, ": \"catalogueUrl\" should be a string");
    return {};
  }
  return MoreAppsData::trimmed(it->get<std::string>());
}

size_t MoreAppsConfig::catalogueRecordLimit() {
  const std::filesystem::path file = engine::DataPaths::configFile();
  std::error_code ec;
  std::string text, problem;
  if (!std::filesystem::exists(file, ec) || !engine::readTextFile(file, text, problem))
    return kDefaultCatalogueRecords;
  return catalogueRecordLimitFrom(text, file.string());
}

size_t MoreAppsConfig::catalogueRecordLimitFrom(std::string_view text, const std::string& where) {
  const nlohmann::json config = nlohmann::json::parse(text, nullptr, false);
  // A discarded value is not an object either, so this one test also covers bad JSON.
  if (!config.is_object()) return kDefaultCatalogueRecords;
  auto it = config.find("catalogueMaxRecords");
  if (it == config.end()) return kDefaultCatalogueRecords;
  // The type test comes first, so get runs on integers only. 1 and 10000 are accepted; 0, 10001
  // and 2.0 are logged and give the default.
  if (!it->is_number_integer() || it->get<int64_t>() < 1 || it->get<int64_t>() > 10000) {
    engine::Log::print(where, ": \"catalogueMaxRecords\" should be a whole number from 1 to ",
                       "10000; keeping ", kDefaultCatalogueRecords);
    return kDefaultCatalogueRecords;
  }
  return static_cast<size_t>(it->get<int64_t>());
}

// A nullopt brings the file's address back; an empty string still counts as an override, so the
// file is not read.
void MoreAppsConfig::setCatalogueUrlOverride(std::optional<std::string> url) {
  overrideUrl() = std::move(url);
}

// An empty result comes with problem set to a phrase that completes the caller's log line after
// the address.
std::string MoreAppsConfig::catalogueRequestUrl(const std::string& base, std::string& problem) {
  std::string url = MoreAppsData::trimmed(base);
  if (!engine::isWebAddress(url)) {
    problem = "is not an http:// or https:// address";
    return {};
  }
  for (char c : url) {
    // Without the cast, bytes from 0x80 up would be negative where char is signed and would be
    // taken for control characters.
    if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) {
      problem = "has a space or control character inside";
      return {};
    }
  }
  while (!url.empty() && url.back() == '/') url.pop_back();
  // Trailing slashes are gone by now, so a base ending in "shop//" gives
  // "shop/moreapps/appList/list".
  return url + "/moreapps/appList/list";
}

}  // namespace services
