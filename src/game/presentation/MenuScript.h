// The menus on "MenuGroup": main, pause, game over and instructions, tapped through their 3D
// buttons. Declared here with the operations the run controller calls; the menus themselves
// are built with the HUD.
#pragma once

#include "engine/scene/Component.h"

namespace game {

class MenuScript : public engine::Component {
  ENGINE_COMPONENT(MenuScript)

 public:
  // True switches tap handling and the resume countdown on, false off.
  virtual void setMenuScriptStatus(bool flag);
  virtual void displayPauseMenu();
  virtual void displayGameOverMenu();
  // Moves the in-run HUD group out of view.
  virtual void hideHUDElements();
  virtual void showHUDElements();
  // Shows the menu of that MenuIDs value.
  virtual void ShowMenu(int index);
};

}  // namespace game
