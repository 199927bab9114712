// When to try again to open a database that another program held locked: the settings store
// and the game services' store keep one each, so a lock at start-up costs a few refused calls
// instead of the whole session. Main thread only.
#pragma once

#include <chrono>

namespace engine {

class LockRetry {
 public:
  using Clock = std::chrono::steady_clock;

  // Time between attempts, milliseconds; tests set it to 0 so the next call tries at once.
  static void setInterval(std::chrono::milliseconds interval);
  static std::chrono::milliseconds interval();

  // The last attempt found the file locked: the next is due one interval from now.
  void markLocked() {
    locked_ = true;
    dueAt_ = Clock::now() + interval();
  }
  void clear() { locked_ = false; }
  bool locked() const { return locked_; }
  // True when locked and an attempt is due; the one after that is then an interval away.
  bool due() {
    if (!locked_ || Clock::now() < dueAt_) return false;
    dueAt_ = Clock::now() + interval();
    return true;
  }

 private:
  bool locked_ = false;
  Clock::time_point dueAt_{};
};

// How long the first attempt waits for another program's lock, milliseconds; later attempts
// run during frames and wait only kLockRetryWaitMs.
constexpr int kLockFirstWaitMs = 3000;
constexpr int kLockRetryWaitMs = 20;

}  // namespace engine
