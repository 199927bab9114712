// The file --record writes the input script into, for the headless runner and the window
// game. A write that fails (a full disk, a file system gone read-only) is found when the
// recording is finished, so that the run can say so and end with a failing status instead of
// leaving a shortened script that replays another game.
#pragma once

#include <fstream>
#include <string>

namespace app {

class RecordingFile {
 public:
  // False with `problem` set when the file cannot be created.
  bool open(const std::string& file, std::string& problem);
  bool isOpen() const { return out_.is_open(); }
  std::ostream& stream() { return out_; }
  // Flushes and closes; false with `problem` naming the file when any byte was not written.
  bool finish(std::string& problem);

 private:
  std::string file_;
  std::ofstream out_;
};

}  // namespace app
