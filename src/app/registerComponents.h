// The one place that tells the engine which component types exist, and how a run's summary
// is read from the game's components.
#pragma once

#include <nlohmann/json_fwd.hpp>

namespace engine {
class Engine;
}

namespace app {

// Idempotent: registers the engine's own components and the game's.
void registerGameComponents();

// Adds what the game knows of the run (distance, score, coins, how it ended) to a summary
// that already holds the time; leaves it as it is when the scene has no run.
void fillRunSummary(engine::Engine& engine, nlohmann::ordered_json& summary);

}  // namespace app
