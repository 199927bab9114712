// The start-up stamps on the steady clock, written out as plain lines.
#include "app/StartupTimes.h"

#include <chrono>
#include <cstdio>

namespace app {

namespace {

double monotonicSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double programEntered = -1;  // monotonic seconds; negative until main() stamps it

}  // namespace

void StartupTimes::markProgramEntered() {
  programEntered = monotonicSeconds();
}

StartupTimes::StartupTimes() {
  if (programEntered >= 0) stamps_[count_++] = {"main", programEntered};
}

void StartupTimes::mark(const char* phase) {
  if (count_ >= static_cast<int>(stamps_.size())) return;
  stamps_[count_++] = {phase, monotonicSeconds()};
}

bool StartupTimes::write(std::FILE* out) const {
  bool ok = true;
  for (int i = 0; i < count_; ++i)
    ok = std::fprintf(out, "%.6f %s\n", stamps_[i].seconds, stamps_[i].phase) > 0 && ok;
  return std::fflush(out) == 0 && ok;
}

}  // namespace app
