// Sound operations as the run controller and the player see them.
#include "game/presentation/SoundManager.h"

namespace game {

ENGINE_DEFINE_COMPONENT(SoundManager)

void SoundManager::playSound(CharacterSounds) {}
void SoundManager::stopSound(CharacterSounds) {}
void SoundManager::stopAllSounds() {}

}  // namespace game
