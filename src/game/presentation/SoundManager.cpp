// Sound operations as the run controller sees them.
#include "game/presentation/SoundManager.h"

namespace game {

ENGINE_DEFINE_COMPONENT(SoundManager)

void SoundManager::stopAllSounds() {}

}  // namespace game
