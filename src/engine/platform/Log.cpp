// The debug log's sink list and its two built-in sinks, stderr and an optional append-only
// file. A single mutex keeps lines whole when a background thread (the web loader) logs.
#include "engine/platform/Log.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace engine {

namespace {

// Passes a finished line to stderr, the open file and then the registered sinks, in that order,
// while one lock guards the state they share. Adding or removing a sink and opening or closing the
// file take the same non-recursive lock, so a sink must do none of these from inside its write.
// CaptureLog registers itself for its own lifetime and guards its lines with a second mutex, which
// is taken after the log's and never the other way round.
struct LogState {
  std::mutex mutex;
  std::vector<LogSink*> sinks;
  bool stderrEnabled = true;
  std::FILE* file = nullptr;
};

LogState& state() {
  // Never destroyed, so objects torn down after main() may still log safely.
  static LogState* instance = new LogState;
  return *instance;
}

void writeLine(std::FILE* stream, std::string_view line) {
  std::fwrite(line.data(), 1, line.size(), stream);
  std::fputc('\n', stream);
  std::fflush(stream);
}

}  // namespace

void Log::write(std::string_view line) {
  LogState& s = state();
  std::lock_guard lock(s.mutex);
  if (s.stderrEnabled) writeLine(stderr, line);
  if (s.file) writeLine(s.file, line);
  for (LogSink* sink : s.sinks) sink->write(line);
}

void Log::addSink(LogSink* sink) {
  if (!sink) return;
  LogState& s = state();
  std::lock_guard lock(s.mutex);
  // A sink has at most one entry, so a single removeSink undoes repeated adds.
  if (std::find(s.sinks.begin(), s.sinks.end(), sink) == s.sinks.end()) s.sinks.push_back(sink);
}

void Log::removeSink(LogSink* sink) {
  LogState& s = state();
  std::lock_guard lock(s.mutex);
  std::erase(s.sinks, sink);
}

void Log::setStderrEnabled(bool enabled) {
  LogState& s = state();
  std::lock_guard lock(s.mutex);
  s.stderrEnabled = enabled;
}

bool Log::openFile(const std::filesystem::path& file) {
  LogState& s = state();
  std::lock_guard lock(s.mutex);
  if (s.file) {
    std::fclose(s.file);
    s.file = nullptr;
  }
  s.file = std::fopen(file.c_str(), "a");
  if (!s.file) {
    // Goes straight to stderr because Log::write would take the mutex already held here; it
    // therefore appears even when stderr logging is switched off.
    std::string line = "Could not open log file " + file.string() + ": " + std::strerror(errno);
    writeLine(stderr, line);
    return false;
  }
  return true;
}

void Log::closeFile() {
  LogState& s = state();
  std::lock_guard lock(s.mutex);
  if (s.file) std::fclose(s.file);
  s.file = nullptr;
}

CaptureLog::CaptureLog() {
  Log::addSink(this);
}

CaptureLog::~CaptureLog() {
  // Waits for a write in progress, so no thread can still reach the mutex and lines when they are
  // destroyed next.
  Log::removeSink(this);
}

void CaptureLog::write(std::string_view line) {
  std::lock_guard lock(mutex_);
  // Stores a copy, since the view may point into the buffer that Log::print reuses for its next
  // line.
  lines_.emplace_back(line);
}

bool CaptureLog::contains(std::string_view text) const {
  std::lock_guard lock(mutex_);
  return std::any_of(lines_.begin(), lines_.end(),
                     [text](const std::string& line) { return line.find(text) != line.npos; });
}

void CaptureLog::clear() {
  std::lock_guard lock(mutex_);
  lines_.clear();
}

}  // namespace engine
