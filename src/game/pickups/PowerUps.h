// The pickup kinds: every value but the last is a timed power-up; Currency is instant.
#pragma once

#include <cstdint>

namespace game {

enum class PowerUps : int32_t { Magnetism = 0, Currency = 1 };
// Number of values of PowerUps.
inline constexpr int32_t kPowerUpsValueCount = 2;

}  // namespace game
