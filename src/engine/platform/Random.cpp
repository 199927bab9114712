// Shared generator: a 32-bit Mersenne Twister (its output is fixed by the C++ standard) with
// our own range mapping, because the standard distributions differ between library vendors.
#include "engine/platform/Random.h"

#include <algorithm>
#include <optional>
#include <random>

namespace engine {

namespace {

struct RandomState {
  uint32_t seed = 0;
  std::mt19937 engine{0};
  std::optional<uint32_t> override;
  Random::Listener* listener = nullptr;
};

RandomState& state() {
  static RandomState instance;
  return instance;
}

constexpr uint32_t kFloatSteps = (1u << 24) - 1;

// 24 bits fit a float's mantissa exactly, so every step of the float mapping is distinct.
float unitDraw() {
  return static_cast<float>(state().engine() >> 8) / kFloatSteps;
}

}  // namespace

void Random::setSeed(uint32_t seed) {
  if (state().override) seed = *state().override;
  state().seed = seed;
  state().engine.seed(seed);
  if (state().listener) state().listener->onSeed(seed);
}

void Random::setSeedOverride(std::optional<uint32_t> seed, bool seedNow) {
  state().override = seed;
  if (seed && seedNow) setSeed(*seed);
}

void Random::setListener(Listener* listener) {
  state().listener = listener;
}

uint32_t Random::seed() {
  return state().seed;
}

int Random::range(int min, int max) {
  if (max <= min) return min;
  const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min);
  // Rejection keeps the draw unbiased: only the largest multiple of span below 2^32 is used.
  const uint64_t limit = (uint64_t{1} << 32) - ((uint64_t{1} << 32) % span);
  uint64_t draw;
  do {
    draw = state().engine();
  } while (draw >= limit);
  return static_cast<int>(static_cast<int64_t>(min) + static_cast<int64_t>(draw % span));
}

float Random::range(float min, float max) {
  const float result = min + (max - min) * unitDraw();
  // Rounding in (max - min) could step just past an end.
  return std::clamp(result, std::min(min, max), std::max(min, max));
}

float Random::value() {
  return unitDraw();
}

}  // namespace engine
