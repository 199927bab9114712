// The sound groups on "SoundManager". Declared here with the operations the run controller
// and the player call; the sounds come with their own work.
#pragma once

#include <cstdint>

#include "engine/scene/Component.h"

namespace game {

// Index of each runner sound in its group of sources.
enum class CharacterSounds : int32_t { Footsteps = 0, JumpLand = 1 };

class SoundManager : public engine::Component {
  ENGINE_COMPONENT(SoundManager)

 public:
  // Starts the sound from its beginning.
  virtual void playSound(CharacterSounds soundType);
  virtual void stopSound(CharacterSounds soundType);
  virtual void stopAllSounds();
};

}  // namespace game
