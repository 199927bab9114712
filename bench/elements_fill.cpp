// Cost of the element generator on the game scene (assets/scenes/game.json, its own obstacle
// and pickup templates, over the straight patch): one whole fill of a patch, one frame of
// every pooled pickup's update, and the heap allocations of a run after start (fills, pickups,
// the collision world seeing the moved copies), which should be none.
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <vector>

#include "AllocationCounter.h"
#include "app/registerComponents.h"
#include "engine/audio/VirtualAudioDevice.h"
#include "engine/loop/Engine.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/Random.h"
#include "engine/scene/ContentLibrary.h"
#include "game/pickups/PowerupScript.h"
#include "game/player/ControllerScript.h"
#include "game/run/InGameScript.h"
#include "game/track/ElementsGenerator.h"

namespace {

namespace fs = std::filesystem;

// The game scene over the straight patch, running, with the runner's sensors kept off the
// obstacles so that the run goes on however the elements fall.
struct Game {
  fs::path dir;
  engine::PhysicsWorld physics;
  engine::VirtualAudioDevice audio;
  std::unique_ptr<engine::Engine> engine;
  game::ElementsGenerator* generator = nullptr;
  game::ControllerScript* player = nullptr;

  Game() {
    app::registerGameComponents();
    engine::Random::setSeedOverride(1234u);
    dir = fs::temp_directory_path() / ("getaway-bench-elements-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path assets = engine::defaultAssetsDir();
    std::ifstream in(assets / "scenes" / "game.json");
    nlohmann::json scene = nlohmann::json::parse(in);
    for (auto& node : scene["nodes"])
      if (node["name"] == "Player")
        for (auto& c : node["components"])
          if (c["type"] == "PatchesRandomizer") c["patchesPrefabs"] = {"patches/Straight"};
    std::ofstream(dir / "scene.json") << scene.dump();

    auto content = std::make_unique<engine::ContentLibrary>(assets / "templates");
    content->setAssetsDir(assets);
    engine = std::make_unique<engine::Engine>(std::move(content));
    engine->setPhysics(&physics);
    engine->setAudio(&audio);
    engine->loadScene(dir / "scene.json");
    physics.setLayersCollide(2, 10, false);
    engine->runFrame(0.02);
    engine::SceneNode* p = engine->scene().find("Player");
    generator = p->getComponent<game::ElementsGenerator>();
    player = p->getComponent<game::ControllerScript>();
    p->getComponent<game::InGameScript>()->launchGame();
    for (int i = 0; i < 100; ++i) engine->runFrame(0.02);
  }
  ~Game() {
    engine.reset();
    engine::Random::setSeedOverride(std::nullopt);
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  // Keeps the runner on the first patch, so that no patch change (a template copy) is counted.
  void keepOnFirstPatch() {
    if (player->progress.fCurrentDistanceOnPath > 2500.0f)
      player->progress.fCurrentDistanceOnPath = 100.0f;
  }
};

void BM_PatchFill(benchmark::State& state) {
  Game g;
  long long fills = 0;
  const long long before = bench::allocations();
  for (auto _ : state) {
    g.generator->generateElements();
    g.generator->update();
    ++fills;
  }
  const long long allocated = bench::allocations() - before;
  state.counters["allocations_per_fill"] =
      static_cast<double>(allocated) / static_cast<double>(fills);
}
BENCHMARK(BM_PatchFill)->Unit(benchmark::kMicrosecond);

void BM_PickupFrame(benchmark::State& state) {
  Game g;
  std::vector<game::PowerupScript*> pickups;
  for (const auto& e : g.generator->elements)
    for (engine::SceneNode* n : e.tPrefabHandle)
      if (auto* p = n->getComponent<game::PowerupScript>()) pickups.push_back(p);
  long long frames = 0;
  const long long before = bench::allocations();
  for (auto _ : state) {
    for (game::PowerupScript* p : pickups) p->update();
    ++frames;
  }
  const long long allocated = bench::allocations() - before;
  state.counters["allocations_per_frame"] =
      static_cast<double>(allocated) / static_cast<double>(frames);
  state.counters["pickups"] = static_cast<double>(pickups.size());
}
BENCHMARK(BM_PickupFrame)->Unit(benchmark::kMicrosecond);

// Whole frames of a run, with a fill every 100 frames as after a patch change.
void BM_RunFrameWithFills(benchmark::State& state) {
  Game g;
  long long frames = 0;
  const long long before = bench::allocations();
  for (auto _ : state) {
    g.keepOnFirstPatch();
    if (frames % 100 == 0) g.generator->generateElements();
    g.engine->runFrame(0.02);
    ++frames;
  }
  const long long allocated = bench::allocations() - before;
  state.counters["allocations_per_frame"] =
      static_cast<double>(allocated) / static_cast<double>(frames);
}
BENCHMARK(BM_RunFrameWithFills)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
