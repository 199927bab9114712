// Percentiles and the JSON lines of the run statistics. Floats are rounded to a few decimals
// so that the lines stay short and stable.
#include "app/RunStats.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

namespace app {

namespace {
// Keeps three decimals at the default scale: 12.34567 becomes 12346 / 1000 = 12.346. Halves round
// away from zero.
double rounded(double v, double scale = 1000.0) {
  return std::round(v * scale) / scale;
}
}  // namespace

// Taken by value because it is sorted here; `spread` passes the same vector three times.
double percentile(std::vector<double> values, double p) {
  // Without this return, size() - 1 below would wrap around to a huge unsigned index.
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  // The rank is a fractional index into the sorted values. For four values and p = 90 it is 0.9 *
  // 3 = 2.7, so the result lies 0.7 of the way from values[2] to values[3].
  const double rank = std::clamp(p, 0.0, 100.0) / 100.0 * static_cast<double>(values.size() - 1);
  const size_t lo = static_cast<size_t>(std::floor(rank));
  // At p = 100 `lo` is already the last index, so `hi` is held there too and the interpolation
  // adds nothing.
  const size_t hi = std::min(lo + 1, values.size() - 1);
  return values[lo] + (values[hi] - values[lo]) * (rank - static_cast<double>(lo));
}

nlohmann::ordered_json runRecordJson(int index, const RunRecord& r) {
  nlohmann::ordered_json j;
  j["run"] = index;
  j["seed"] = r.seed;
  j["time"] = rounded(r.time);
  j["distance"] = rounded(r.distance);
  j["score"] = r.score;
  j["coins"] = r.coins;
  j["ended"] = r.ended;
  j["patches"] = r.patches;
  return j;
}

nlohmann::ordered_json aggregateJson(const std::vector<RunRecord>& records) {
  nlohmann::ordered_json a;
  a["runs"] = records.size();
  // `field` picks one member from a record; the cast lets int and double members share this path.
  auto spread = [&](const char* name, auto field) {
    std::vector<double> v;
    v.reserve(records.size());
    for (const RunRecord& r : records) v.push_back(static_cast<double>(field(r)));
    nlohmann::ordered_json s;
    s["median"] = rounded(percentile(v, 50));
    s["p10"] = rounded(percentile(v, 10));
    s["p90"] = rounded(percentile(v, 90));
    a[name] = s;
  };
  spread("time", [](const RunRecord& r) { return r.time; });
  spread("distance", [](const RunRecord& r) { return r.distance; });
  spread("score", [](const RunRecord& r) { return r.score; });
  spread("coins", [](const RunRecord& r) { return r.coins; });
  spread("patches", [](const RunRecord& r) { return r.patches; });
  nlohmann::ordered_json ended;
  // Each listed ending gets a key even when its count is 0, so the line keeps its shape.
  for (const char* how : {"crash", "caught", "pit", "running"}) {
    int n = 0;
    for (const RunRecord& r : records) n += r.ended == how ? 1 : 0;
    ended[how] = n;
  }
  a["ended"] = ended;
  return nlohmann::ordered_json{{"aggregate", a}};
}

}  // namespace app
