// Frame times of the more-apps catalogue while a catalogue of 3,000 apps and their icons (small
// real PNG and JPEG files) arrive from a local HTTP server: the real web loader, icon cache and
// catalogue component in the engine's frame loop, from the scene's start until the list is
// filled. One iteration is one whole arrival; the counters give the worst frame and the 99th
// percentile in milliseconds. Arg 0 starts with an empty cache (every icon downloaded and
// stored), arg 1 with the icons already stored (every icon served from the cache). With
// BENCH_LOG set the game's log stays on and every frame over 10 ms is listed.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "BenchFolder.h"
#include "app/registerComponents.h"
#include "engine/loop/Engine.h"
#include "engine/platform/DataPaths.h"
#include "engine/platform/Log.h"
#include "engine/platform/SettingsStore.h"
#include "engine/platform/WebLoader.h"
#include "engine/scene/ContentLibrary.h"
#include "engine/web/LocalHttpServer.h"
#include "engine/web/SolidJpeg.h"
#include "services/MoreApps.h"
#include "services/MoreAppsConfig.h"

namespace {

constexpr int kApps = 3000;
constexpr double kFrame = 1.0 / 60.0;

// The catalogue server: the list and one icon per app, every other one a JPEG.
void serve(testing_web::LocalHttpServer& server) {
  std::string list = R"({"output": [)";
  for (int i = 0; i < kApps; ++i) {
    const auto shade = static_cast<uint8_t>(i % 251);
    const bool png = i % 2 == 0;
    const std::string path = "/icons/" + std::to_string(i) + (png ? ".png" : ".jpg");
    server.on(path,
              testing_web::reply(200, png ? "image/png" : "image/jpeg",
                                 png ? testing_web::solidPng(48, 48, shade, 40, 200 - shade)
                                     : testing_web::solidJpeg(48, 48, 200 - shade, shade, 40, 90)));
    if (i) list += ",";
    list += R"({"id": ")" + std::to_string(i) + R"(", "appName": "App )" + std::to_string(i) +
            R"(", "appInfo": "An app of the catalogue", "appUrl": "https://store.example/)" +
            std::to_string(i) + R"(", "appIcon": ")" + server.url(path) +
            R"(", "appBanner": "", "createdDate": "2020-01-01"})";
  }
  list += "]}";
  server.on("/moreapps/appList/list", testing_web::reply(200, "application/json", list));
}

const char* const kScene = R"({"nodes": [{"name": "MoreApps", "template": "MoreApps/MoreAppsPanel",
  "components": [{"type": "MoreApps", "MoreappID": 7, "BtnMoreApps": "BtnMoreApps",
    "scrollParent": "MorePopup/ScrollMoreApps/Content", "morepopup": "MorePopup",
    "scrollmoreapps": "MorePopup/ScrollMoreApps"}]}]})";

// Milliseconds of each frame from the scene's start until the list is filled; empty when the
// catalogue never became ready within a minute.
std::vector<double> arrive(const std::filesystem::path& dataDir, engine::WebLoader& loader) {
  std::ofstream(dataDir / "scene.json") << kScene;
  engine::Engine e(
      std::make_unique<engine::ContentLibrary>(engine::defaultAssetsDir() / "templates"));
  std::vector<double> frames;
  frames.reserve(1 << 16);
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::minutes(1);
  // The scene's start (templates read, the request sent) is not one of the frames measured.
  e.loadScene(dataDir / "scene.json");
  while (!services::MoreApps::isMoreAppReady || loader.pendingCount() > 0) {
    if (Clock::now() > deadline) return {};
    const auto before = Clock::now();
    e.runFrame(kFrame);
    frames.push_back(std::chrono::duration<double, std::milli>(Clock::now() - before).count());
    // The rest of a 60 Hz frame, as a phone's display would leave the worker.
    const auto spent = Clock::now() - before;
    if (spent < std::chrono::milliseconds(16))
      std::this_thread::sleep_for(std::chrono::milliseconds(16) - spent);
  }
  if (std::getenv("BENCH_LOG"))
    for (size_t i = 0; i < frames.size(); ++i)
      if (frames[i] > 10) std::fprintf(stderr, "frame %zu: %.1f ms\n", i, frames[i]);
  return frames;
}

void BM_CatalogueIconsArrive(benchmark::State& state) {
  const bool iconsStored = state.range(0) == 1;
  app::registerGameComponents();
  testing_web::LocalHttpServer server;
  serve(server);
  if (!std::getenv("BENCH_LOG")) engine::Log::setStderrEnabled(false);
  std::vector<double> all;
  double worst = 0;
  for (auto _ : state) {
    state.PauseTiming();
    bench::BenchFolder dir("catalogue");
    engine::DataPaths::setDataDir(dir.path());
    engine::SettingsStore::resetGlobal();
    std::ofstream(dir.path() / "config.json") << R"({"catalogueMaxRecords": 10000})";
    services::MoreAppsConfig::setCatalogueUrlOverride(server.url("/"));
    auto loader = std::make_unique<engine::WebLoader>(dir.path() / "web-cache.db");
    engine::WebLoader::setGlobal(loader.get());
    if (iconsStored && arrive(dir.path(), *loader).empty()) {
      state.SkipWithError("the catalogue never became ready");
      break;
    }
    state.ResumeTiming();
    std::vector<double> frames = arrive(dir.path(), *loader);
    state.PauseTiming();
    engine::WebLoader::setGlobal(nullptr);
    loader.reset();
    engine::SettingsStore::resetGlobal();
    services::MoreAppsConfig::setCatalogueUrlOverride(std::nullopt);
    engine::DataPaths::reset();
    state.ResumeTiming();
    if (frames.empty()) {
      state.SkipWithError("the catalogue never became ready");
      break;
    }
    worst = std::max(worst, *std::max_element(frames.begin(), frames.end()));
    all.insert(all.end(), frames.begin(), frames.end());
  }
  engine::Log::setStderrEnabled(true);
  if (all.empty()) return;
  std::sort(all.begin(), all.end());
  state.counters["frames"] = static_cast<double>(all.size());
  state.counters["worst_frame_ms"] = worst;
  state.counters["p99_frame_ms"] = all[std::min(all.size() - 1, all.size() * 99 / 100)];
}
BENCHMARK(BM_CatalogueIconsArrive)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
