// Fuzzes the readers of the user configuration (service options, the catalogue address and
// record limit, the web loader's limits) with arbitrary file contents: each takes what it can
// and keeps its defaults for the rest, and what it takes is within its stated range.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/platform/Log.h"
#include "engine/platform/WebLoader.h"
#include "services/MoreAppsConfig.h"
#include "services/ServiceConfig.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = (engine::Log::setStderrEnabled(false), true);
  (void)quiet;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const services::ServiceConfig c = services::ServiceConfig::parse(text, "fuzzed.json");
  for (const std::string* m : {&c.signInOfflineMessage, &c.adsInitFailMessage, &c.adsNoFillMessage})
    for (char ch : *m)
      if (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7f) std::abort();
  const std::string url = services::MoreAppsConfig::catalogueUrlFrom(text, "fuzzed.json");
  if (!url.empty() && (url.front() == ' ' || url.back() == ' ')) std::abort();
  const size_t records = services::MoreAppsConfig::catalogueRecordLimitFrom(text, "fuzzed.json");
  if (records < 1 || records > 10000) std::abort();
  const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_object()) {
    auto it = j.find("webLoader");
    const engine::WebLoaderSettings s = engine::WebLoaderSettings::fromJson(
        it == j.end() ? nlohmann::json() : *it, "fuzzed.json");
    if (s.maxResponseBytes < 1 || s.connectTimeoutMs < 1 || s.totalTimeoutMs < 1 ||
        s.maxRedirects < 0 || s.maxPictureSide < 1 || s.maxPictureSide > 16384)
      std::abort();
  }
  return 0;
}
