// Cost of the collision world in a track-sized scene: 2,000 boxes, a 50-segment ground strip
// and two moving sensors. Each iteration runs one physics step through the engine (contacts)
// and 1,000 downward line casts, or 1,000 casts along the lanes that see obstacles only. Every
// heap allocation is counted (global operator new and Bullet's own allocator) and reported per
// iteration; the target is zero.
#include <benchmark/benchmark.h>

#include "AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "engine/loop/Engine.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsComponents.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Component.h"
#include "engine/scene/Scene.h"

namespace {

using engine::Vec3;

constexpr int kBoxes = 2000;
constexpr int kSegments = 50;
constexpr int kCasts = 1000;
constexpr float kSpacing = 2.0f;  // between box rows along the track
constexpr float kTrackLength = (kBoxes / 3) * kSpacing;

// Runs along the track at a fixed speed and wraps back to the start at its end.
class SensorRunner : public engine::Component {
  ENGINE_COMPONENT(SensorRunner)

 public:
  float speed = 12.0f;  // units per second along +x
  void fixedUpdate() override {
    Vec3 p = node().position();
    p.x += speed * engine().clock().deltaTime();
    if (p.x > kTrackLength) p.x -= kTrackLength;
    node().setPosition(p);
  }
};

ENGINE_DEFINE_COMPONENT(SensorRunner)

float groundHeight(float x) {
  return 0.25f + 0.2f * static_cast<float>((static_cast<int>(x / kSpacing) * 7) % 5) / 5.0f;
}

// The scene and its world; built once per benchmark, outside the timed loop.
struct Track {
  engine::PhysicsWorld world;
  engine::Engine engine;

  Track() {
    engine::registerPhysicsComponents();
    engine.setPhysics(&world);
    world.reserve(kBoxes + 16, 4096);
    world.setLayersCollide(2, 2, false);
    for (int layer = 0; layer < 32; ++layer)
      if (layer != 10) world.setLayersCollide(2, layer, false);

    engine::Scene& scene = engine.scene();
    // Obstacles (layer 10) and ramps (layer 12) in three lanes, not touching each other.
    for (int i = 0; i < kBoxes; ++i) {
      engine::SceneNode& n = scene.createNode("Box");
      int lane = i % 3;
      float x = static_cast<float>(i / 3) * kSpacing;
      n.setLayer(i % 4 == 0 ? 12 : 10);
      n.setLocalPosition({x, 1.0f, static_cast<float>(lane - 1) * 2.0f});
      n.setLocalEulerAngles({0, static_cast<float>(i % 7) * 5.0f, 0});
      n.addComponent<engine::BoxCollider>().size = {1.0f, 0.8f, 1.0f};
    }
    // One ground strip (layer 9) under the whole track, 50 segments, 6 wide.
    std::vector<Vec3> vertices;
    std::vector<int> indices;
    for (int s = 0; s <= kSegments; ++s) {
      float x = kTrackLength * static_cast<float>(s) / kSegments;
      vertices.push_back({x, groundHeight(x), -3});
      vertices.push_back({x, groundHeight(x), 3});
    }
    for (int s = 0; s < kSegments; ++s) {
      int a = 2 * s;
      indices.insert(indices.end(), {a, a + 2, a + 3, a, a + 3, a + 1});
    }
    engine::SceneNode& ground = scene.createNode("Ground");
    ground.setLayer(9);
    ground.addComponent<engine::MeshCollider>().setMesh(std::move(vertices), std::move(indices));
    // The two player sensors (layer 2), in the outer lanes where they run into obstacles.
    for (float z : {-2.0f, 2.0f}) {
      engine::SceneNode& sensor = scene.createNode("Sensor");
      sensor.setLayer(2);
      sensor.setLocalPosition({z < 0 ? 0.5f : 13.0f, 1.0f, z});
      auto& box = sensor.addComponent<engine::BoxCollider>();
      box.size = {0.6f, 1.6f, 0.6f};
      box.isTrigger = true;
      sensor.addComponent<SensorRunner>();
    }
    // Warm up: every pair found once, every pool and list at its working size.
    for (int i = 0; i < 400; ++i) {
      engine.runFrame(0.02);
      castAll();
    }
  }

  // kCasts segments spread along the track, one lane after another: from + (x, 0, lane) to
  // to + (x, 0, lane), on `oddMask` and `evenMask` by turns.
  int sweep(Vec3 from, Vec3 to, uint32_t oddMask, uint32_t evenMask) {
    int hits = 0;
    engine::RayHit hit;
    for (int k = 0; k < kCasts; ++k) {
      const Vec3 at{static_cast<float>(k) * (kTrackLength / kCasts), 0,
                    static_cast<float>(k % 3 - 1) * 2.0f};
      hits += world.lineCast(from + at, to + at, hit, k % 2 ? oddMask : evenMask);
    }
    return hits;
  }
  int castAll() { return sweep({0, 10, 0}, {0, -10, 0}, 0x1200u, 0x200u); }
  // Obstacle look-ahead: 50 units along a lane, obstacles only (layer 10 holds no strip).
  int castAhead() { return sweep({0, 1.2f, 0}, {50.0f, 1.2f, 0}, 1u << 10, 1u << 10); }
};

Track& track() {
  static std::unique_ptr<Track> t = std::make_unique<Track>();
  return *t;
}

void reportAllocations(benchmark::State& state, long long before) {
  state.counters["allocs_per_iter"] = benchmark::Counter(
      static_cast<double>(bench::allocations() - before), benchmark::Counter::kAvgIterations);
}

void BM_StepAndLineCasts(benchmark::State& state) {
  Track& t = track();
  long long before = bench::allocations();
  for (auto _ : state) {
    t.engine.runFrame(0.02);
    benchmark::DoNotOptimize(t.castAll());
  }
  reportAllocations(state, before);
  state.counters["touching_pairs"] = static_cast<double>(t.world.touchingPairCount());
}
BENCHMARK(BM_StepAndLineCasts)->Unit(benchmark::kMicrosecond);

void BM_StepOnly(benchmark::State& state) {
  Track& t = track();
  long long before = bench::allocations();
  for (auto _ : state) t.engine.runFrame(0.02);
  reportAllocations(state, before);
}
BENCHMARK(BM_StepOnly)->Unit(benchmark::kMicrosecond);

// One of the track's cast sweeps per iteration, and nothing else.
void runCasts(benchmark::State& state, int (Track::*sweep)()) {
  Track& t = track();
  long long before = bench::allocations();
  for (auto _ : state) benchmark::DoNotOptimize((t.*sweep)());
  reportAllocations(state, before);
  state.counters["casts_per_iter"] = kCasts;
}

void BM_LineCastsOnly(benchmark::State& state) {
  runCasts(state, &Track::castAll);
}
BENCHMARK(BM_LineCastsOnly)->Unit(benchmark::kMicrosecond);

void BM_LaneCastsOnly(benchmark::State& state) {
  runCasts(state, &Track::castAhead);
}
BENCHMARK(BM_LaneCastsOnly)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
