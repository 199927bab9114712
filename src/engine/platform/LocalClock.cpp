// Injectable time of day; the real source reads the wall clock in the local time zone.
#include "engine/platform/LocalClock.h"

#include <ctime>

namespace engine {

namespace {

LocalTime realNow() {
  std::time_t t = std::time(nullptr);
  std::tm local{};
  if (!localtime_r(&t, &local)) return {0, 0, 0};
  return {local.tm_hour, local.tm_min, local.tm_sec};
}

std::function<LocalTime()>& source() {
  static std::function<LocalTime()> instance;
  return instance;
}

}  // namespace

LocalTime LocalClock::now() {
  return source() ? source()() : realNow();
}

void LocalClock::setSource(std::function<LocalTime()> newSource) {
  source() = std::move(newSource);
}

void LocalClock::reset() {
  source() = nullptr;
}

}  // namespace engine
