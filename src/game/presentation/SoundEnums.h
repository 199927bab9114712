// The sound enumerations; each value is the index of its source in its group on the sound
// manager.
#pragma once

#include <cstdint>

namespace game {

enum class CharacterSounds : int32_t { Footsteps = 0, JumpLand = 1 };
enum class PowerupSounds : int32_t { CurrencyCollection = 0, PowerupCollection = 1 };
enum class MenuSounds : int32_t { ButtonTap = 0 };
enum class EnemySounds : int32_t { TiresSqueal = 0, Siren = 1 };

}  // namespace game
