// Stand-ins for game controllers that a test does not exercise: they keep the real operations
// but skip the start-up that needs the whole game scene (menus, HUD, sound sources).
#pragma once

#include "engine/scene/Component.h"
#include "game/pickups/PowerupsMainController.h"
#include "game/presentation/MenuScript.h"
#include "game/presentation/SoundManager.h"

namespace testing_support {

struct QuietMenus : game::MenuScript {
  ENGINE_COMPONENT_INLINE(QuietMenus)
 public:
  void start() override {}
  void fixedUpdate() override {}
  void setMenuScriptStatus(bool) override {}
  void displayPauseMenu() override {}
  void displayGameOverMenu() override {}
  void ShowMenu(game::MenuIDs) override {}
  void hideHUDElements() override {}
  void showHUDElements() override {}
};

struct QuietPowerups : game::PowerupsMainController {
  ENGINE_COMPONENT_INLINE(QuietPowerups)
 public:
  void start() override {}
  void fixedUpdate() override {}
  void deactivateAllPowerups() override {}
};

struct QuietSound : game::SoundManager {
  ENGINE_COMPONENT_INLINE(QuietSound)
 public:
  void start() override {}
  void update() override {}
  void playSound(game::CharacterSounds) override {}
  void playSound(game::PowerupSounds) override {}
  void playSound(game::MenuSounds) override {}
  void playSound(game::EnemySounds) override {}
  void stopSound(game::CharacterSounds) override {}
  void stopSound(game::PowerupSounds) override {}
  void stopSound(game::MenuSounds) override {}
  void stopSound(game::EnemySounds) override {}
  void stopAllSounds() override {}
};

}  // namespace testing_support
