// XDG base directories, read from the environment on every call so a changed environment (tests,
// a launcher script) takes effect without a restart.
#include "engine/platform/DataPaths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <system_error>
#include <vector>

namespace engine {

namespace {

std::filesystem::path& dataDir() {
  static std::filesystem::path instance;
  return instance;
}

std::filesystem::path homeDir() {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  // No HOME (a service or a stripped environment): ask the password database.
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
      found->pw_dir && *found->pw_dir) {
    return found->pw_dir;
  }
  std::error_code ec;
  return std::filesystem::current_path(ec);
}

// The XDG rules: a variable that is unset, empty or not an absolute path is ignored.
std::filesystem::path baseDir(const char* variable, const char* fallbackBelowHome) {
  if (const char* value = std::getenv(variable); value && *value) {
    std::filesystem::path dir(value);
    if (dir.is_absolute()) return dir;
  }
  return homeDir() / fallbackBelowHome;
}

std::filesystem::path fileIn(const char* variable, const char* fallbackBelowHome,
                             const char* name) {
  if (!dataDir().empty()) return dataDir() / name;
  return baseDir(variable, fallbackBelowHome) / "getaway" / name;
}

}  // namespace

std::filesystem::path DataPaths::settingsFile() {
  return fileIn("XDG_DATA_HOME", ".local/share", "settings.db");
}

std::filesystem::path DataPaths::webCacheFile() {
  return fileIn("XDG_CACHE_HOME", ".cache", "web-cache.db");
}

std::filesystem::path DataPaths::configFile() {
  return fileIn("XDG_CONFIG_HOME", ".config", "config.json");
}

void DataPaths::setDataDir(std::filesystem::path dir) {
  // Made absolute now so a later change of working folder does not move the files.
  std::error_code ec;
  if (!dir.empty() && dir.is_relative()) {
    std::filesystem::path absolute = std::filesystem::absolute(dir, ec);
    if (!ec) dir = std::move(absolute);
  }
  dataDir() = std::move(dir);
}

void DataPaths::reset() {
  dataDir().clear();
}

}  // namespace engine
