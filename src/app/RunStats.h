// Statistics over many headless runs: one record per run (seed, time, distance, score, coins,
// how it ended, patches passed), written as a JSON line, and the aggregates over all of them
// (median, 10th and 90th percentiles). The headless runner's --runs/--stats use it.
#pragma once

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

namespace app {

struct RunRecord {
  uint32_t seed = 0;
  double time = 0;      // seconds from the launch of the run to its loss (or to the time limit)
  double distance = 0;  // mileage units
  int score = 0;
  int coins = 0;
  std::string ended = "running";  // "crash", "caught", "pit" or "running"
  int patches = 0;                // patches left behind
};

// The p-th percentile (0..100) with linear interpolation between the closest ranks; 0 for no
// values.
double percentile(std::vector<double> values, double p);

// {"run":i,"seed":..,"time":..,"distance":..,"score":..,"coins":..,"ended":..,"patches":..}
nlohmann::ordered_json runRecordJson(int index, const RunRecord& record);
// {"aggregate":{"runs":n,"time":{"median":..,"p10":..,"p90":..},...,"ended":{"crash":n,...}}}
nlohmann::ordered_json aggregateJson(const std::vector<RunRecord>& records);

}  // namespace app
