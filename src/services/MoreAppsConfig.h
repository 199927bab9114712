// Where the more-apps catalogue server is: "catalogueUrl" in the user configuration file
// (DataPaths::configFile()), or the --catalogue-url command-line option, which wins. MoreApps
// asks at every fetch.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace services {

class MoreAppsConfig {
 public:
  // The catalogue server's base address, trimmed; empty when none is configured (a broken
  // configuration file counts as none, with one log line).
  static std::string catalogueUrl();
  // The same from a configuration file's text; `where` names it in the log line.
  static std::string catalogueUrlFrom(std::string_view text, const std::string& where);
  // How many catalogue records are kept: "catalogueMaxRecords" (1 to 10000) in the
  // configuration file, else kDefaultCatalogueRecords.
  static size_t catalogueRecordLimit();
  static size_t catalogueRecordLimitFrom(std::string_view text, const std::string& where);
  // Replaces the file's value while set; nullopt goes back to the file.
  static void setCatalogueUrlOverride(std::optional<std::string> url);
  // The catalogue request's address: the base without trailing slashes, then
  // "/moreapps/appList/list". Empty (with `problem` set) when the base is not http(s).
  static std::string catalogueRequestUrl(const std::string& base, std::string& problem);
};

}  // namespace services
