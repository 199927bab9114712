// Address clean-up for catalogue records: the server's addresses often carry stray spaces.
#include "services/MoreAppsData.h"

namespace services {

std::string MoreAppsData::trimmed(std::string_view text) {
  auto blank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return std::string(text);
}

}  // namespace services
