// Cost of one physics step of the runner on the game scene (assets/scenes/game.json) over a
// flat straight patch: forward speed, the advance along the path, the ground probe, the height
// and the shadow and sensors placed. Heap allocations per step are counted (target: 0).
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "AllocationCounter.h"
#include "app/registerComponents.h"
#include "engine/audio/VirtualAudioDevice.h"
#include "engine/loop/Engine.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/ContentLibrary.h"
#include "game/player/ControllerScript.h"
#include "game/run/InGameScript.h"

namespace {

namespace fs = std::filesystem;

// A straight 3000-unit patch with ground on layer 9, and the game scene drawing from it only.
fs::path writeContent(const fs::path& dir) {
  nlohmann::json pts = nlohmann::json::array();
  for (int i = 0; i < 53; ++i) pts.push_back({60.0 * (i - 1), 0.0, 0.0});
  nlohmann::json patch = {
      {"name", "Patch"},
      {"children",
       {{{"name", "Ground"},
         {"layer", 9},
         {"components",
          {{{"type", "BoxCollider"}, {"center", {1500, -1, 0}}, {"size", {3400, 2, 80}}}}}},
        {{"name", "CheckPoints"},
         {"components",
          {{{"type", "PathLineDrawer"},
            {"Parameterized_CPPositions", pts},
            {"fPathLength", 3000}}}}}}}};
  fs::create_directories(dir);
  fs::copy(engine::defaultAssetsDir() / "templates", dir / "templates",
           fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  std::ofstream(dir / "templates" / "patches" / "bench_patch.json") << patch.dump();

  std::ifstream in(engine::defaultAssetsDir() / "scenes" / "game.json");
  nlohmann::json scene = nlohmann::json::parse(in);
  for (auto& node : scene["nodes"])
    if (node["name"] == "Player")
      for (auto& c : node["components"]) {
        if (c["type"] == "PatchesRandomizer") c["patchesPrefabs"] = {"patches/bench_patch"};
        // No elements: the runner meets only what a test puts in his way.
        if (c["type"] == "ElementsGenerator") c = {{"type", "ElementsGenerator"}};
      }
  std::ofstream(dir / "scene.json") << scene.dump();
  return dir / "scene.json";
}

void BM_PlayerStep(benchmark::State& state) {
  app::registerGameComponents();
  const fs::path dir =
      fs::temp_directory_path() / ("getaway-bench-player-" + std::to_string(::getpid()));
  const fs::path sceneFile = writeContent(dir);

  engine::PhysicsWorld physics;
  engine::VirtualAudioDevice audio;
  auto content = std::make_unique<engine::ContentLibrary>(dir / "templates");
  content->setAssetsDir(engine::defaultAssetsDir());
  engine::Engine e(std::move(content));
  e.setPhysics(&physics);
  e.setAudio(&audio);
  e.loadScene(sceneFile);
  e.runFrame(0.02);
  engine::SceneNode* playerNode = e.scene().find("Player");
  auto* player = playerNode->getComponent<game::ControllerScript>();
  playerNode->getComponent<game::InGameScript>()->launchGame();
  for (int i = 0; i < 100; ++i) e.runFrame(0.02);  // up to speed, buffers at size

  long long steps = 0;
  const long long before = bench::allocations();
  for (auto _ : state) {
    // Kept on the first patch, so that no patch change (which copies a template) is measured.
    if (player->progress.fCurrentDistanceOnPath > 2500.0f)
      player->progress.fCurrentDistanceOnPath = 100.0f;
    player->fixedUpdate();
    ++steps;
  }
  const long long allocated = bench::allocations() - before;
  state.counters["allocations_per_step"] =
      steps ? static_cast<double>(allocated) / static_cast<double>(steps) : 0.0;
  std::error_code ec;
  fs::remove_all(dir, ec);
}
BENCHMARK(BM_PlayerStep)->Unit(benchmark::kNanosecond);

}  // namespace

BENCHMARK_MAIN();
