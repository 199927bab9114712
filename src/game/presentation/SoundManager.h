// The one place the game plays its sound effects through: groups of sources on "SoundManager",
// one group per sound enumeration, and the footsteps, which sound while the runner is on the
// ground and are pitched by his forward speed.
#pragma once

#include <vector>

#include "engine/scene/Component.h"
#include "game/player/RunnerEvents.h"
#include "game/presentation/SoundEnums.h"

namespace engine {
class AudioSource;
}

namespace game {

class ControllerScript;
class InGameScript;

class SoundManager : public engine::Component {
  ENGINE_COMPONENT(SoundManager)

 public:
  // Source groups set in the scene, in the order of their enumeration's values.
  std::vector<engine::AudioSource*> asCharacterSounds;
  std::vector<engine::AudioSource*> asPowerupSounds;
  std::vector<engine::AudioSource*> asMenuSounds;
  std::vector<engine::AudioSource*> asMusic;  // never played, stopped or asked here
  std::vector<engine::AudioSource*> asEnemySounds;
  InGameScript* hInGameScript = nullptr;
  ControllerScript* hControllerScript = nullptr;
  bool bSoundEnabled = true;
  // Whether the footsteps should sound: the runner is on the ground; sampled at frame end.
  bool bPlayFootsteps = false;
  // Whether this component believes it has the footsteps running.
  bool bFootstepsPlaying = false;

  static void describe(engine::TypeBuilder<SoundManager>& t);
  void start() override;
  void update() override;

  virtual bool isSoundEnabled() const;
  virtual void toggleSoundEnabled(bool flag);
  virtual void playSound(CharacterSounds soundType);
  virtual void playSound(PowerupSounds soundType);
  virtual void playSound(MenuSounds soundType);
  // A chaser sound already playing is left alone, so the siren can be asked for every step.
  virtual void playSound(EnemySounds soundType);
  virtual void stopSound(CharacterSounds soundType);
  virtual void stopSound(PowerupSounds soundType);
  virtual void stopSound(MenuSounds soundType);
  virtual void stopSound(EnemySounds soundType);
  virtual void stopAllSounds();
  virtual bool isPlaying(CharacterSounds sound) const;
  virtual bool isPlaying(PowerupSounds sound) const;
  virtual bool isPlaying(MenuSounds sound) const;
  virtual bool isPlaying(EnemySounds sound) const;

 private:
  void toggleFootStepsSound();
  // The footsteps stop for a duck and the death scene and resume after a duck; the landing
  // sound follows a landing.
  void hearRunner(RunnerEvent event);

  // The runner and the run controller were found in start.
  bool wired_ = false;
  RunnerEvents::Subscription runnerEvents_;
};

}  // namespace game
