// The menus' last start-up step: get the AdsManager singleton and initialise advertising. The
// menu controller calls initAdsFromMenus from its start-up.
#pragma once

namespace engine {
class Scene;
}

namespace services {

// Calls InitAdmob on AdsManager::Instance(scene). When Instance gives nothing (a copy of the
// manager has been destroyed, or the application is quitting) the call is skipped with one log
// line. Returns whether InitAdmob was called.
bool initAdsFromMenus(engine::Scene& scene);

}  // namespace services
