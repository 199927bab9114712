// The menu buttons' way to the game-services manager, which may no longer be had.
#include "services/MenuServiceButtons.h"

#include "engine/platform/Application.h"
#include "engine/platform/DataPaths.h"
#include "engine/platform/Log.h"
#include "engine/scene/SceneNode.h"
#include "engine/ui/ScreenButton.h"
#include "services/ConformationPopup.h"
#include "services/GameServiceManager.h"
#include "services/Nox_Popup.h"
#include "services/ServiceConfig.h"

namespace services {

namespace {

GameServiceManager* manager(engine::Scene& scene, const char* what) {
  GameServiceManager* m = GameServiceManager::Instance(scene);
  if (!m) engine::Log::print("GameServiceManager unavailable: the ", what, " screen is not shown");
  return m;
}

}  // namespace

bool showLeaderboardsFromMenu(engine::Scene& scene) {
  GameServiceManager* m = manager(scene, "leaderboards");
  if (m) m->ShowLeaderboard();
  return m != nullptr;
}

bool showAchievementsFromMenu(engine::Scene& scene) {
  GameServiceManager* m = manager(scene, "achievements");
  if (m) m->ShowAchievement();
  return m != nullptr;
}

bool askToQuitFromMenu(engine::Scene& scene, const std::string& question) {
  Nox_Popup* popup = Nox_Popup::Instance(scene);
  if (!popup) return false;
  // Read at each question, so a configuration changed while the game runs is taken.
  std::string rate = ServiceConfig::load(engine::DataPaths::configFile()).rateUrl;
  const bool canRate = !rate.empty();
  popup->ShowExitpopup(
      question, [] {}, [] {},
      [rate = std::move(rate)] {
        if (!rate.empty()) engine::Application::openUrl(rate);
      });
  auto* view = popup->exitpopup ? popup->exitpopup->getComponent<ConformationPopup>() : nullptr;
  if (!view || !view->ButtonRate || !view->btn_OK || !view->Btn_Cancel || !view->Btn_Rate)
    return true;
  view->ButtonRate->setActive(canRate);
  // The buttons shown share the row evenly about its middle, one step apart as in the template.
  const float step = view->Btn_Cancel->position().x - view->btn_OK->position().x;
  engine::ScreenButton* row[] = {view->btn_OK, view->Btn_Cancel, view->Btn_Rate};
  const int shown = canRate ? 3 : 2;
  for (int i = 0; i < shown; ++i) {
    const engine::Vec2 at = row[i]->position();
    row[i]->setPosition(
        {(static_cast<float>(i) - 0.5f * static_cast<float>(shown - 1)) * step, at.y});
  }
  return true;
}

}  // namespace services
