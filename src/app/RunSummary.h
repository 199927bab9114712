// What a run amounted to, read from the game's components: time, distance, score, coins and
// how it ended. The headless runner prints it with --summary; the bot's statistics use it.
#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>

namespace engine {
class Engine;
}

namespace app {

struct RunSummary {
  double time = 0;
  float distance = 0;  // mileage units
  int score = 0;
  int coins = 0;
  // "crash", "caught", "pit", or "running" when the run had not been lost yet.
  std::string ended = "running";
  bool hasRun = false;  // the scene holds the game's run controller
};

RunSummary readRunSummary(engine::Engine& engine);

// Adds the summary's fields to `out` (time first, as the line format has them).
void writeRunSummary(const RunSummary& summary, nlohmann::ordered_json& out);

}  // namespace app
