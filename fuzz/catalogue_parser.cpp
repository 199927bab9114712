// Fuzzes the more-apps catalogue reader with arbitrary server answers: it must refuse or accept
// without crashing, and an accepted catalogue must read the same when checked again.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "services/MoreappsArray.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  services::MoreappsArray catalogue;
  std::string problem;
  const bool accepted = services::MoreappsArray::parse(text, catalogue, problem);
  if (accepted != services::MoreappsArray::check(text).empty()) std::abort();
  if (!accepted && problem.empty()) std::abort();
  for (const auto& record : catalogue.output) {
    if (record.texicon) std::abort();
    (void)services::MoreAppsData::trimmed(record.appIcon);
  }
  return 0;
}
