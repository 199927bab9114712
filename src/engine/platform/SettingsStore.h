// The integer key-value settings store (high score, coins, sound switch, "Replay" ...) in a small
// SQLite database. The game's preference calls and the --start-run option talk to global();
// every write is committed at once so it survives a crash and other processes see it.
#pragma once

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/LockRetry.h"

struct sqlite3;

namespace engine {

// Raised by a write that could not be stored; the reason has already gone to the log.
class SettingsError : public std::runtime_error {
 public:
  SettingsError() : std::runtime_error("Could not store preference value") {}
};

class SettingsStore {
 public:
  // Creates the parent folders and the database if needed. Never throws: a store that could
  // not be opened reads defaults and throws SettingsError on every write. A file that is not a
  // settings database is renamed to <name>.corrupt-YYYYMMDD-HHMMSS[-N] and a fresh one started.
  // A file another program keeps locked is left as it is and tried again later in the session.
  explicit SettingsStore(std::filesystem::path file);
  ~SettingsStore();
  SettingsStore(const SettingsStore&) = delete;
  SettingsStore& operator=(const SettingsStore&) = delete;

  // Reads never throw; any failure gives the default.
  int getInt(std::string_view key, int defaultValue = 0) const;
  bool hasKey(std::string_view key) const;
  // Every stored key that begins with `prefix`, in byte order.
  std::vector<std::string> keysStartingWith(std::string_view prefix) const;

  // Writes throw SettingsError on failure.
  void setInt(std::string_view key, int value);
  void deleteKey(std::string_view key);
  void deleteAll();

  const std::filesystem::path& file() const { return file_; }
  // False when the database could not be opened or created.
  bool isOpen() const { return db_ != nullptr; }

  // The process-wide store at DataPaths::settingsFile(), opened on first use. Main thread only.
  static SettingsStore& global();
  // Closes the global store; the next global() opens it again at the current settings path.
  static void resetGlobal();

 private:
  // `busyTimeoutMs`: how long to wait for another program's lock on this attempt.
  void open(int busyTimeoutMs);
  void close();
  // Opens again when the file was locked and the next attempt is due.
  void retryIfLocked() const;
  // Throws SettingsError after logging what could not be stored and why.
  [[noreturn]] void failWrite(std::string_view what, std::string_view reason) const;
  // Runs one write statement; `key` and `value` are bound as parameters 1 and 2 when given.
  void runWrite(std::string_view what, const char* sql, const std::string_view* key,
                const int* value);

  std::filesystem::path file_;
  sqlite3* db_ = nullptr;
  // Why the database is unavailable, for the log line of each refused write.
  std::string openProblem_;
  // Set while another program holds the file locked; reads and writes then try again.
  mutable LockRetry retry_;
};

}  // namespace engine
