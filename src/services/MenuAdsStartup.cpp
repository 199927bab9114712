// Instance gives nothing for the rest of the process once any copy of the manager has been
// destroyed, which happens when a scene holding one is loaded a second time; the menus then
// start without advertising instead of failing.
#include "services/MenuAdsStartup.h"

#include "engine/platform/Log.h"
#include "services/AdsManager.h"

namespace services {

bool initAdsFromMenus(engine::Scene& scene) {
  AdsManager* ads = AdsManager::Instance(scene);
  if (!ads) {
    engine::Log::print("AdsManager unavailable: advertising not initialised at this scene start");
    return false;
  }
  ads->InitAdmob();
  return true;
}

}  // namespace services
