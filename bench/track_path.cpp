// The track's run-time cost: one runner step along a patch path (three spline evaluations,
// no allocation), the point queries of the element generator, and one patch change (a new
// patch copied in, two point tables reloaded, the patch behind destroyed).
#include <benchmark/benchmark.h>

#include "AllocationCounter.h"
#include "app/registerComponents.h"
#include "engine/loop/Engine.h"
#include "engine/scene/ContentLibrary.h"
#include "game/track/CheckPointsMain.h"
#include "game/track/PatchesRandomizer.h"

namespace {

struct Track {
  engine::Engine engine;
  engine::SceneNode* player;
  game::CheckPointsMain* path;
  game::PatchesRandomizer* chain;

  explicit Track(const char* patch)
      : engine(std::make_unique<engine::ContentLibrary>(engine::defaultAssetsDir() / "templates")) {
    app::registerGameComponents();
    player = &engine.scene().createNode("Player");
    path = &player->addComponent<game::CheckPointsMain>();
    chain = &player->addComponent<game::PatchesRandomizer>();
    chain->patchesPrefabs = {&engine.content().getTemplate(patch)};
    engine.runFrame(1.0 / 60.0);
  }
};

void BM_RunnerStep(benchmark::State& state) {
  Track track("patches/SCurveLeft");
  float distance = 50.0f;
  long long steps = 0;
  const long long before = bench::allocations();
  for (auto _ : state) {
    distance = track.path->SetNextMidPointandRotation(distance, 4.6f);
    // Stay on the patch: the change is measured on its own below.
    if (distance > 2900.0f) distance = 50.0f;
    benchmark::DoNotOptimize(track.path->getCurrentMidPoint());
    ++steps;
  }
  state.counters["allocations_per_step"] =
      static_cast<double>(bench::allocations() - before) / static_cast<double>(steps);
}
BENCHMARK(BM_RunnerStep);

void BM_PointQuery(benchmark::State& state) {
  Track track("patches/SCurveRight");
  float location = 0.0f;
  const long long before = bench::allocations();
  long long queries = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(track.path->getNextWSPointBasedOnPercent(location));
    benchmark::DoNotOptimize(track.path->getWaypointAngle());
    location = location > 1.09f ? 0.0f : location + 0.01f;
    ++queries;
  }
  state.counters["allocations_per_query"] =
      static_cast<double>(bench::allocations() - before) / static_cast<double>(queries);
}
BENCHMARK(BM_PointQuery);

void BM_PatchChange(benchmark::State& state) {
  Track track("patches/Straight");
  long long changes = 0;
  const long long before = bench::allocations();
  for (auto _ : state) {
    // The step that crosses the end, then the frame in which the runner passes the clean-up
    // threshold and the patch behind goes.
    track.path->SetNextMidPointandRotation(game::CheckPointsMain::fPathLength - 1.0f, 4.6f);
    const float x = track.chain->getCurrentPatch()->position().x;
    track.player->setPosition({x + 150.0f, 0.6f, 0.0f});
    track.engine.runFrame(1.0 / 60.0);
    ++changes;
  }
  state.counters["allocations_per_change"] =
      static_cast<double>(bench::allocations() - before) / static_cast<double>(changes);
}
BENCHMARK(BM_PatchChange)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
