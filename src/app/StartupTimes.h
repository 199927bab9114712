// Where the time from launch to the first frame on screen goes: main() stamps its entry, the
// window code stamps the end of each start-up phase (window and GL context, renderers, sound,
// scene) and of the first frame, and with --startup-times the stamps go to a file once that
// frame is shown. The stamps are kept in a fixed table, so that stamping costs nothing worth
// measuring.
#pragma once

#include <array>
#include <cstdio>

namespace app {

class StartupTimes {
 public:
  // Stamped by main() before the options are even read: everything before it is the loader's.
  static void markProgramEntered();
  // A table that opens with main()'s stamp, when there is one.
  StartupTimes();

  // Stamps the end of `phase` (a string literal: only the pointer is kept) on the monotonic
  // clock; stamps past the table's size are dropped.
  void mark(const char* phase);
  // Writes "SECONDS PHASE" lines, SECONDS on the monotonic clock (the clock of --frame-times),
  // in stamping order. False when the stream refused them.
  bool write(std::FILE* out) const;
  int count() const { return count_; }
  const char* phase(int i) const { return stamps_[i].phase; }
  double seconds(int i) const { return stamps_[i].seconds; }

 private:
  struct Stamp {
    const char* phase;
    double seconds;  // monotonic clock
  };
  std::array<Stamp, 32> stamps_{};
  int count_ = 0;
};

}  // namespace app
