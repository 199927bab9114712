// One app of the more-apps catalogue as the catalogue server describes it, plus its icon once
// downloaded. MoreappsArray reads these from the server's answer; AppCard shows one.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/render/Picture.h"

namespace services {

struct MoreAppsData {
  std::string id;           // the app's catalogue identifier (not used)
  std::string appName;      // card title
  std::string appInfo;      // card subtitle
  std::string appUrl;       // store page opened by the install button, used trimmed
  std::string appIcon;      // icon picture address, used trimmed
  std::string appBanner;    // banner picture address (not used)
  std::string createdDate;  // as the server sends it (not used)
  // The downloaded icon, set at run time; not part of the transfer format. Null until then.
  std::shared_ptr<const engine::Picture> texicon;

  // `text` without surrounding white space (addresses are used this way).
  static std::string trimmed(std::string_view text);
};

}  // namespace services
