// Scene content for the desktop main menu: screen buttons "Leaderboard" and "Achievements"
// (calling showLeaderboardsFromMenu / showAchievementsFromMenu) shown only while the menus'
// CurrentMenu is the main menu. The more-apps button follows the same rule on top of its
// own (MoreApps keeps it inactive until the catalogue is in). Finds the menus on "MenuGroup"
// at start unless content sets hMenuScript.
//
// The content lays the buttons out for a portrait phone, in a row along the bottom. On a screen
// wider than tall that row would sit at the screen's far edges and under the menu panel, so
// there they stand in one column to the right of the main menu's panel ("MainMenu/Backdrop",
// seen through the HUD camera), from its top edge down; a screen turned back gets the content's
// layout again.
#pragma once

#include "engine/math/Vec3.h"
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
  // Places the buttons for a screen of that size (pixels).
  void layOut(int width, int height);

  // A button's layout as the content gave it.
  struct Placement {
    engine::ScreenControl* control = nullptr;
    engine::Vec2 anchor, pivot, position;
  };
  // Leaderboard, achievements, more apps: top to bottom in the landscape column.
  static constexpr int kPlaced = 3;
  Placement placed_[kPlaced];
  // The main menu's panel, found at the first layout; null without one.
  engine::SceneNode* panel_ = nullptr;
  // The screen size the buttons were last laid out for; 0 before the first layout.
  int laidOutW_ = 0, laidOutH_ = 0;

  // MoreApps::Instance's button control, found at start; null without the catalogue panel.
  engine::ScreenControl* moreApps_ = nullptr;
  bool up_ = false;
  bool known_ = false;
};

}  // namespace services
