// Wires the two service buttons and shows them, with the more-apps button, while the main menu
// is up.
#include "services/MainMenuServiceButtons.h"

#include "engine/scene/Scene.h"
#include "engine/scene/SceneNode.h"
#include "engine/ui/ScreenButton.h"
#include "game/presentation/MenuScript.h"
#include "services/MenuServiceButtons.h"
#include "services/MoreApps.h"

namespace services {

ENGINE_DEFINE_COMPONENT(MainMenuServiceButtons)

void MainMenuServiceButtons::describe(engine::TypeBuilder<MainMenuServiceButtons>& t) {
  t.field<&MainMenuServiceButtons::hMenuScript>("hMenuScript")
      .field<&MainMenuServiceButtons::buttons>("buttons")
      .field<&MainMenuServiceButtons::leaderboardButton>("leaderboardButton")
      .field<&MainMenuServiceButtons::achievementsButton>("achievementsButton");
}

void MainMenuServiceButtons::start() {
  if (!hMenuScript) {
    if (engine::SceneNode* menus = scene().findPath("MenuGroup"))
      hMenuScript = menus->getComponent<game::MenuScript>();
  }
  if (MoreApps::Instance && MoreApps::Instance->BtnMoreApps)
    moreApps_ = MoreApps::Instance->BtnMoreApps->getComponent<engine::ScreenButton>();
  auto wire = [this](engine::SceneNode* n, bool (*call)(engine::Scene&)) {
    if (!n) return;
    if (auto* b = n->getComponent<engine::ScreenButton>())
      b->addClickHandler([this, call] { call(scene()); });
  };
  wire(leaderboardButton, &showLeaderboardsFromMenu);
  wire(achievementsButton, &showAchievementsFromMenu);
  show(false);
}

void MainMenuServiceButtons::update() {
  const bool up = hMenuScript && hMenuScript->isMenuShown(game::MenuIDs::MainMenu);
  if (up != up_ || !known_) show(up);
}

void MainMenuServiceButtons::show(bool up) {
  up_ = up;
  known_ = true;
  if (buttons) buttons->setActive(up);
  if (moreApps_) moreApps_->setVisible(up);
}

}  // namespace services
