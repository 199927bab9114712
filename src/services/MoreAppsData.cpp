// Address clean-up for catalogue records: the server's addresses often carry stray spaces.
#include "services/MoreAppsData.h"

#include "engine/platform/Text.h"

namespace services {

std::string MoreAppsData::trimmed(std::string_view text) {
  return std::string(engine::trimmed(text));
}

}  // namespace services
