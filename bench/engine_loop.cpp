// Frame rate of the headless loop over a scene of 1,000 nodes with 2 components each, and
// the heap allocations of a steady-state frame (expected: 0).
#include <benchmark/benchmark.h>

#include "AllocationCounter.h"
#include "engine/loop/Engine.h"
#include "engine/scene/Component.h"
#include "engine/scene/ContentLibrary.h"

namespace {

// A typical light game component: moves its node a little every step, reads the clock.
class Mover : public engine::Component {
  ENGINE_COMPONENT_INLINE(Mover)

 public:
  float speed = 1.0f;
  void fixedUpdate() override {
    engine::Vec3 p = node().localPosition();
    p.x += speed * engine().clock().deltaTime();
    node().setLocalPosition(p);
  }
};

// Per frame: schedules and runs a delayed call and an end-of-frame routine, as the game's
// HUD and duck timer do.
class Ticker : public engine::Component {
  ENGINE_COMPONENT_INLINE(Ticker)

 public:
  int ticks = 0;
  void update() override {
    if (engine().clock().frameCount() % 30 == 0) invoke("tick", 0.1f, [this] { ++ticks; });
    runAtEndOfFrame([this] { ++ticks; });
  }
};

void buildScene(engine::Engine& e) {
  for (int i = 0; i < 100; ++i) {
    auto& group = e.scene().createNode("Group" + std::to_string(i));
    for (int j = 0; j < 9; ++j) {
      auto& n = e.scene().createNode("Node" + std::to_string(j), &group);
      n.addComponent<Mover>();
      n.addComponent<Ticker>();
    }
    group.addComponent<Mover>();
    group.addComponent<Ticker>();
  }
}

void BM_HeadlessFrame(benchmark::State& state) {
  engine::Engine e(std::make_unique<engine::ContentLibrary>("."));
  buildScene(e);
  for (int i = 0; i < 120; ++i) e.runFrame(1.0 / 60.0);  // starts done, buffers at size
  long long frames = 0;
  long long before = bench::allocations();
  for (auto _ : state) {
    e.runFrame(1.0 / 60.0);
    ++frames;
  }
  long long allocated = bench::allocations() - before;
  state.counters["nodes"] = 1000;
  state.counters["components"] = 2000;
  state.counters["frames_per_second"] =
      benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
  state.counters["allocations_per_frame"] =
      frames ? static_cast<double>(allocated) / static_cast<double>(frames) : 0.0;
}
BENCHMARK(BM_HeadlessFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
