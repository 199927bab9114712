// Where the game keeps its files: the settings database, the web cache and the user
// configuration, by the XDG base-directory rules, or all in one folder given by --data-dir.
// Read by SettingsStore, the web loader and the command line.
#pragma once

#include <filesystem>

namespace engine {

class DataPaths {
 public:
  // $XDG_DATA_HOME/getaway/settings.db, else ~/.local/share/getaway/settings.db.
  static std::filesystem::path settingsFile();
  // $XDG_CACHE_HOME/getaway/web-cache.db, else ~/.cache/getaway/web-cache.db.
  static std::filesystem::path webCacheFile();
  // $XDG_CONFIG_HOME/getaway/config.json, else ~/.config/getaway/config.json.
  static std::filesystem::path configFile();

  // Puts all three files directly in dir (no "getaway" subfolder); an empty path is reset().
  static void setDataDir(std::filesystem::path dir);
  // Back to the XDG locations.
  static void reset();
};

}  // namespace engine
