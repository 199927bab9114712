// The one shared uniform generator behind every random choice of the game (track patches,
// pickups, element placement). Deterministic for a seed on every platform, so headless replays
// with --seed reproduce a run bit for bit. Main thread only.
#pragma once

#include <cstdint>
#include <optional>

namespace engine {

class Random {
 public:
  // Told every seed the generator restarts from (the input recorder writes them down).
  class Listener {
   public:
    virtual ~Listener() = default;
    virtual void onSeed(uint32_t seed) = 0;
  };

  // Restarts the sequence; the same seed always gives the same draws.
  static void setSeed(uint32_t seed);
  // From now on every setSeed uses `seed` instead of its own argument (a fixed seed for
  // replays, in place of the game's local-clock seed); also seeds at once unless `seedNow` is
  // false. nullopt ends it.
  static void setSeedOverride(std::optional<uint32_t> seed, bool seedNow = true);
  // At most one listener; nullptr removes it. It must outlive its registration.
  static void setListener(Listener* listener);
  // The seed last given to setSeed (0 before any call).
  static uint32_t seed();

  // Uniform in [min, max): max itself is never drawn; returns min when max <= min.
  static int range(int min, int max);
  // Uniform in [min, max] with both ends reachable, in steps of (max - min) / (2^24 - 1).
  static float range(float min, float max);
  // Uniform in [0, 1], both ends reachable.
  static float value();
};

}  // namespace engine
