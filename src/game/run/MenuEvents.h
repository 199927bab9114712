// The enumerations the menus and the run controller share: which menu, and what the pause and
// game-over menus' buttons ask for.
#pragma once

#include <cstdint>

namespace game {

// Stored and traced as these integers; NoMenu while no menu is on screen.
enum class MenuIDs : int32_t {
  NoMenu = -1,
  MainMenu = 0,
  PauseMenu = 1,
  GameOverMenu = 2,
  InstructionsMenu = 3,
  SettingsMenu = 4
};
enum class PauseMenuEvents : int32_t { Resume = 0, MainMenu = 1 };
enum class GameOverMenuEvents : int32_t { Back = 0, Play = 1 };

}  // namespace game
