// Menu operations as the run controller sees them; their screens come with the menus.
#include "game/presentation/MenuScript.h"

namespace game {

ENGINE_DEFINE_COMPONENT(MenuScript)

void MenuScript::setMenuScriptStatus(bool) {}
void MenuScript::displayPauseMenu() {}
void MenuScript::displayGameOverMenu() {}
void MenuScript::hideHUDElements() {}
void MenuScript::showHUDElements() {}
void MenuScript::ShowMenu(int) {}

}  // namespace game
