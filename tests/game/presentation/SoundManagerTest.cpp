// The sound manager on a real (virtual) sound device: groups by enumeration, the chaser's
// play-once rule, the sound switch, and the footsteps that follow ground and air a frame late.
#include <gtest/gtest.h>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/VirtualAudioDevice.h"
#include "game/chase/CameraController.h"
#include "game/pickups/PowerupsMainController.h"
#include "game/player/ControllerScript.h"
#include "game/presentation/MenuScript.h"
#include "game/presentation/SoundManager.h"
#include "game/run/InGameScript.h"
#include "support/EngineFixture.h"
#include "support/GameStandIns.h"

using game::CharacterSounds;
using game::EnemySounds;
using game::MenuSounds;
using game::PowerupSounds;

namespace {

// The runner as the footsteps see him: the test sets his air state (bInAir) and forward speed
// (fCurrentForwardSpeed); without the rest of the game scene he stays inert.
struct Runner : game::ControllerScript {
  ENGINE_COMPONENT_INLINE(Runner)
 public:
  Runner() { progress.fCurrentForwardSpeed = 3.0f; }
};

struct Sound : testing_support::EngineFixture {
  engine::VirtualAudioDevice device;
  game::SoundManager* sound = nullptr;
  game::InGameScript* run = nullptr;
  Runner* runner = nullptr;
  engine::AudioSource* music = nullptr;

  engine::AudioSource* source(const std::string& name, float seconds, bool loop) {
    static std::vector<float> samples(48000 * 4, 0.1f);
    auto& s = scene().createNode(name).addComponent<engine::AudioSource>();
    s.setClip(engine::AudioClip::fromSamples(
        std::span<const float>(samples.data(), static_cast<size_t>(48000 * seconds)), 1, 48000));
    s.setLoop(loop);
    return &s;
  }

  void SetUp() override {
    EngineFixture::SetUp();
    engine->setAudio(&device);
    auto& player = scene().createNode("Player");
    runner = &player.addComponent<Runner>();
    player.addComponent<testing_support::QuietPowerups>();
    scene().createNode("MenuGroup").addComponent<testing_support::QuietMenus>();
    scene().createNode("Main Camera").addComponent<game::CameraController>();
    auto& node = scene().createNode("SoundManager");
    sound = &node.addComponent<game::SoundManager>();
    sound->asCharacterSounds = {source("Footsteps", 1, true), source("JumpLand", 0.5f, false)};
    sound->asPowerupSounds = {source("Coin", 0.5f, false), source("Powerup", 0.5f, false)};
    sound->asMenuSounds = {source("Tap", 0.5f, false)};
    sound->asEnemySounds = {source("Tires", 1, false), source("Siren", 2, true)};
    music = source("Music", 3, true);
    sound->asMusic = {music};
    run = &player.addComponent<game::InGameScript>();
    frames(1);
    run->launchGame();
  }
  void TearDown() override { engine->setAudio(nullptr); }
  engine::AudioSource* footsteps() { return sound->asCharacterSounds[0]; }
};

TEST_F(Sound, TheSirenAskedForEveryStepStartsOnceTheLandingStartsOver) {
  sound->playSound(EnemySounds::Siren);
  frames(30);
  sound->playSound(EnemySounds::Siren);
  EXPECT_GT(sound->asEnemySounds[1]->playbackSeconds(), 0.4);  // not restarted
  sound->playSound(CharacterSounds::JumpLand);
  frames(6);
  sound->playSound(CharacterSounds::JumpLand);
  EXPECT_EQ(sound->asCharacterSounds[1]->playbackSeconds(), 0.0);
  EXPECT_TRUE(sound->isPlaying(CharacterSounds::JumpLand));
}

TEST_F(Sound, StopAllStopsEveryGroupButTheMusic) {
  music->play();
  sound->playSound(EnemySounds::Siren);
  sound->playSound(EnemySounds::TiresSqueal);
  sound->playSound(CharacterSounds::JumpLand);
  sound->playSound(PowerupSounds::CurrencyCollection);
  sound->playSound(MenuSounds::ButtonTap);
  sound->stopAllSounds();
  for (auto e : {EnemySounds::Siren, EnemySounds::TiresSqueal}) EXPECT_FALSE(sound->isPlaying(e));
  EXPECT_FALSE(sound->isPlaying(CharacterSounds::JumpLand));
  EXPECT_FALSE(sound->isPlaying(PowerupSounds::CurrencyCollection));
  EXPECT_FALSE(sound->isPlaying(MenuSounds::ButtonTap));
  EXPECT_FALSE(sound->bFootstepsPlaying);
  EXPECT_TRUE(music->isPlaying());
}

TEST_F(Sound, FootstepsFollowGroundAndAirOneFrameLateAndArePitchedBySpeed) {
  frames(2);  // the sampler saw the ground at the end of the last frame
  EXPECT_TRUE(footsteps()->isPlaying());
  runner->progress.fCurrentForwardSpeed = 6;
  frames(1);
  EXPECT_FLOAT_EQ(footsteps()->pitch(), 2.0f);
  runner->flight.bInAir = true;
  frames(1);  // this frame's end samples the air
  EXPECT_TRUE(footsteps()->isPlaying());
  frames(1);
  EXPECT_FALSE(footsteps()->isPlaying());
  runner->flight.bInAir = false;
  frames(1);
  EXPECT_FALSE(footsteps()->isPlaying());
  frames(1);
  EXPECT_TRUE(footsteps()->isPlaying());
  runner->progress.fCurrentForwardSpeed = 1.5f;
  frames(1);
  EXPECT_FLOAT_EQ(footsteps()->pitch(), 0.5f);
}

TEST_F(Sound, SwitchedOffNothingStartsButStopsStopAndThePitchFollows) {
  frames(2);
  sound->toggleSoundEnabled(false);
  EXPECT_FALSE(sound->isSoundEnabled());
  runner->flight.bInAir = true;
  frames(2);
  EXPECT_TRUE(footsteps()->isPlaying());  // switched off: the footsteps logic stops nothing
  EXPECT_FALSE(sound->bFootstepsPlaying);
  sound->stopSound(CharacterSounds::Footsteps);
  EXPECT_FALSE(footsteps()->isPlaying());
  runner->flight.bInAir = false;
  runner->progress.fCurrentForwardSpeed = 4.5f;
  frames(3);
  EXPECT_FALSE(footsteps()->isPlaying());  // nor starts any
  EXPECT_TRUE(sound->bFootstepsPlaying);
  EXPECT_FLOAT_EQ(footsteps()->pitch(), 1.5f);
  sound->playSound(EnemySounds::Siren);
  sound->playSound(CharacterSounds::JumpLand);
  EXPECT_FALSE(sound->isPlaying(EnemySounds::Siren));
  EXPECT_FALSE(sound->isPlaying(CharacterSounds::JumpLand));
}

TEST_F(Sound, AfterAPauseTheFootstepsSoundAFrameThenStaySilentUntilTheNextLanding) {
  frames(2);
  run->pauseGame();  // stops every sound and clears the flag
  EXPECT_FALSE(footsteps()->isPlaying());
  frames(1);  // nothing playing to stop; the footsteps logic starts them again
  EXPECT_TRUE(footsteps()->isPlaying());
  frames(1);  // from now on the pause stops them every frame
  EXPECT_FALSE(footsteps()->isPlaying());
  run->processClicksPauseMenu(game::PauseMenuEvents::Resume);
  frames(5);
  EXPECT_FALSE(run->isGamePaused());
  EXPECT_FALSE(footsteps()->isPlaying());  // the flag is still set
  runner->flight.bInAir = true;
  frames(2);
  runner->flight.bInAir = false;
  frames(2);
  EXPECT_TRUE(footsteps()->isPlaying());
}

}  // namespace
