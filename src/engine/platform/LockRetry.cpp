// The interval is shared by every store in the process.
#include "engine/platform/LockRetry.h"

namespace engine {

namespace {
std::chrono::milliseconds& sharedInterval() {
  static std::chrono::milliseconds interval{5000};
  return interval;
}
}  // namespace

void LockRetry::setInterval(std::chrono::milliseconds interval) {
  sharedInterval() = interval;
}

std::chrono::milliseconds LockRetry::interval() {
  return sharedInterval();
}

}  // namespace engine
