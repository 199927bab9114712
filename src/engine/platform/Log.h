// The debug log: one plain line per message, no levels, fanned out to sinks (stderr, an
// optional file, capture sinks in tests). Engine, game and services all write here; any thread
// may log.
#pragma once

#include <charconv>
#include <concepts>
#include <filesystem>
#include <limits>
#include <mutex>
#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>
#include <vector>

#include "engine/platform/FloatChars.h"

namespace engine {

class LogSink {
 public:
  virtual ~LogSink() = default;
  // One finished message without the trailing newline; may be called from any thread, but
  // never concurrently with itself (the log serialises writes). Must not log in turn: the
  // log's lock is held during the call.
  virtual void write(std::string_view line) = 0;
};

class Log {
 public:
  static void write(std::string_view line);

  // Concatenates the parts the way the game's texts expect: numbers in plain decimal (floats in
  // shortest round-trip form, 2.0 -> "2"), bool as "True"/"False".
  // The line is built in a buffer of the thread's own that keeps its room, so a game that logs
  // as it runs (some of its texts come every few steps) costs no heap for it.
  template <class... Parts>
  static void print(const Parts&... parts) {
    std::string& line = lineBuffer();
    line.clear();
    (append(line, parts), ...);
    write(line);
  }

  // The sink must stay alive until it is removed; adding one twice has no extra effect.
  static void addSink(LogSink* sink);
  static void removeSink(LogSink* sink);
  static void setStderrEnabled(bool enabled);

  // Appends to the file and flushes every line so a crash keeps the tail. On failure writes one
  // line to stderr and returns false; any previous log file is closed either way.
  static bool openFile(const std::filesystem::path& file);
  static void closeFile();

 private:
  static std::string& lineBuffer() {
    thread_local std::string buffer;
    return buffer;
  }
  static void append(std::string& out, std::string_view text) { out += text; }
  static void append(std::string& out, const char* text) { out += text ? text : "(null)"; }
  static void append(std::string& out, char c) { out += c; }
  static void append(std::string& out, bool value) { out += value ? "True" : "False"; }

  static void append(std::string& out, const std::filesystem::path& path) { out += path.string(); }

  template <class T>
  requires(std::is_arithmetic_v<T> && !std::same_as<T, bool> &&
           !std::same_as<T, char>) static void append(std::string& out, T value) {
    if constexpr (std::is_floating_point_v<T>) {
      // The game's texts were written against "NaN"/"Infinity", not the C library's spelling.
      if (value != value) {
        out += "NaN";
        return;
      }
      if (value == std::numeric_limits<T>::infinity()) {
        out += "Infinity";
        return;
      }
      if (value == -std::numeric_limits<T>::infinity()) {
        out += "-Infinity";
        return;
      }
    }
    char buffer[64];
    if constexpr (std::is_floating_point_v<T>)
      out.append(buffer, formatShortest(buffer, buffer + sizeof buffer, value));
    else
      out.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
  }

  template <class T>
  requires std::is_enum_v<T>
  static void append(std::string& out, T value) {
    append(out, static_cast<std::underlying_type_t<T>>(value));
  }

  static void append(std::string& out, const std::string& text) { out += text; }
};

// Records every line while it lives; tests create one on the stack and read what was logged.
class CaptureLog : public LogSink {
 public:
  CaptureLog();
  ~CaptureLog() override;
  CaptureLog(const CaptureLog&) = delete;
  CaptureLog& operator=(const CaptureLog&) = delete;

  void write(std::string_view line) override;

  // Read it only while no other thread is logging.
  const std::vector<std::string>& lines() const { return lines_; }
  // True when any recorded line contains the text.
  bool contains(std::string_view text) const;
  void clear();

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
};

}  // namespace engine
