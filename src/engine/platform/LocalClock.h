// The local time of day as the game sees it (the element generator seeds the shared generator
// from it). Tests and replays inject a fixed time; everyone else gets the real wall clock.
#pragma once

#include <functional>

namespace engine {

struct LocalTime {
  int hour;    // 0..23
  int minute;  // 0..59
  int second;  // 0..60 (60 only on a leap second)
};

class LocalClock {
 public:
  static LocalTime now();
  // An empty function is the same as reset().
  static void setSource(std::function<LocalTime()> source);
  // Back to the real local time of day.
  static void reset();
};

}  // namespace engine
