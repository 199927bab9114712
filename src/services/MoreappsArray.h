// The catalogue as received: the server's "output" table of MoreAppsData in server order, and
// the reader of the server's JSON answer. MoreApps keeps the last one in FreshData; the web
// loader asks check() before it stores an answer as the offline fallback.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "services/MoreAppsData.h"

namespace services {

// Records kept of a catalogue by default; the rest of a longer answer is counted, not kept.
constexpr size_t kDefaultCatalogueRecords = 200;

struct MoreappsArray {
  std::vector<MoreAppsData> output;
  // Records of the answer beyond the limit, checked but not kept.
  size_t droppedRecords = 0;

  // Reads {"output": [{"id": "...", "appName": "...", ...}, ...]}. Missing (or null) members
  // leave a field empty and unknown members are ignored; anything else that is not this shape
  // (not JSON, no "output" array, an entry that is not an object, a member that is not a
  // string) is refused: false with `problem` saying what and where, and `out` untouched.
  // At most `recordLimit` records are kept, the first ones in server order.
  static bool parse(std::string_view text, MoreappsArray& out, std::string& problem,
                    size_t recordLimit = kDefaultCatalogueRecords);
  // Called at the start of every parse on the parsing thread; null in the game (a test watches
  // which thread reads the catalogue with it).
  static inline void (*onParse)() = nullptr;

  // Empty for a usable answer, else why not.
  static std::string check(std::string_view text);
};

}  // namespace services
