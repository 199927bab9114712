// The service options of the user configuration file (DataPaths::configFile()): which failure
// the local game service and advertising platform play out, and with which message. Read by
// ServicePlatform when it makes the local implementations.
//
//   {"services": {"gameServices": {"offline": true, "offlineMessage": "..."},
//                 "ads": {"initFails": true, "initFailMessage": "...",
//                         "noFill": true, "noFillMessage": "..."},
//                 "store": {"rateUrl": "https://..."}}}
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace services {

struct ServiceConfig {
  // Sign-in fails as if the device had no connection.
  bool signInOffline = false;
  std::string signInOfflineMessage = "Network unavailable: could not reach the game service";
  // Every initialisation of the advertising platform fails.
  bool adsInitFails = false;
  std::string adsInitFailMessage = "The advertising platform could not be started";
  // Every rewarded-video load finds no advertisement to show.
  bool adsNoFill = false;
  std::string adsNoFillMessage = "No fill";
  // The game's page in its store, opened by "Rate us"; empty when none is configured (the
  // button is then not shown). Only an address the link opener takes is kept.
  std::string rateUrl;

  // A missing file gives the defaults silently. Bad JSON, or a member of the wrong type, gives
  // one log line naming the file and what is wrong, and the defaults. Other members are ignored.
  static ServiceConfig load(const std::filesystem::path& file);
  static ServiceConfig parse(std::string_view text, const std::string& where);
};

}  // namespace services
