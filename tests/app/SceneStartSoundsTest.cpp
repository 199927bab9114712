// What is heard when the game scene starts: the menu's tap when the main menu comes up, and the
// footsteps when a replay launches the run straight from the menus' start.
#include <gtest/gtest.h>

#include "game/presentation/SoundManager.h"
#include "support/GameHarness.h"

namespace {

struct SceneStartSounds : testing_support::GameHarness {
  game::SoundManager* sound() {
    return scene().find("SoundManager")->getComponent<game::SoundManager>();
  }
};

TEST_F(SceneStartSounds, TheMainMenuComesUpWithItsTap) {
  for (int start = 0; start < 2; ++start) {
    SCOPED_TRACE(start == 0 ? "launch" : "reload");
    if (start == 0) {
      startGame();
    } else {
      scene().requestReload();
      frames(1);  // the reload happens at the end of this frame
    }
    frames(1);
    EXPECT_TRUE(sound()->isPlaying(game::MenuSounds::ButtonTap));
    EXPECT_FALSE(sound()->isPlaying(game::CharacterSounds::Footsteps));
  }
}

TEST_F(SceneStartSounds, AReplayStartKeepsTheFootstepsItsLaunchStarts) {
  engine::SettingsStore::global().setInt("Replay", 1);
  startGame();
  frames(1);
  EXPECT_TRUE(sound()->isPlaying(game::CharacterSounds::Footsteps));
  frames(30);
  EXPECT_TRUE(sound()->isPlaying(game::CharacterSounds::Footsteps));
}

}  // namespace
