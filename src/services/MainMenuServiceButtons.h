// Scene content for the desktop main menu: screen buttons "Leaderboard" and "Achievements"
// (calling showLeaderboardsFromMenu / showAchievementsFromMenu) shown only while the menus'
// CurrentMenu is the main menu. The more-apps button follows the same rule on top of its
// own (MoreApps keeps it inactive until the catalogue is in). Finds the menus on "MenuGroup"
// at start unless content sets hMenuScript.
#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Reflection.h"

namespace engine {
class ScreenControl;
}
namespace game {
class MenuScript;
}

namespace services {

class MainMenuServiceButtons : public engine::Component {
  ENGINE_COMPONENT(MainMenuServiceButtons)

 public:
  game::MenuScript* hMenuScript = nullptr;
  // The node holding the buttons; active while the main menu is up.
  engine::SceneNode* buttons = nullptr;
  engine::SceneNode* leaderboardButton = nullptr;
  engine::SceneNode* achievementsButton = nullptr;

  static void describe(engine::TypeBuilder<MainMenuServiceButtons>& t);

  void start() override;
  void update() override;

  bool mainMenuUp() const { return up_; }

 private:
  void show(bool up);

  // MoreApps::Instance's button control, found at start; null without the catalogue panel.
  engine::ScreenControl* moreApps_ = nullptr;
  bool up_ = false;
  bool known_ = false;
};

}  // namespace services
