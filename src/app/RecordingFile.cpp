// The stream's error state is sticky, so one check at the end covers every write of the run;
// errno right after the failing flush or close says why.
#include "app/RecordingFile.h"

#include <cerrno>
#include <cstring>

#include "engine/platform/Text.h"

namespace app {

bool RecordingFile::open(const std::string& file, std::string& problem) {
  file_ = file;
  errno = 0;
  out_.open(file, std::ios::binary | std::ios::trunc);
  if (out_) return true;
  problem = "--record: cannot write " + engine::escapedForLog(file) +
            (errno ? std::string(" (") + std::strerror(errno) + ")" : std::string());
  return false;
}

bool RecordingFile::finish(std::string& problem) {
  if (!out_.is_open()) return true;
  errno = 0;
  out_.flush();
  int error = errno;
  out_.close();
  if (!error) error = errno;
  if (out_) return true;
  problem = "--record: could not write all of " + engine::escapedForLog(file_) +
            (error ? std::string(" (") + std::strerror(error) + ")" : std::string()) +
            "; the recording is incomplete";
  return false;
}

}  // namespace app
