// The autoplay bot playing the game scene headless on one core: simulated seconds per
// wall-clock second (of the frame loop alone, and of the whole headless command, in this process
// and as a process of its own), heap allocations per frame after the start (the bot's own poll,
// and the whole frame), and the resident memory of a 30-minute simulated run (VmHWM, and VmRSS
// after the first minute and at the end, whose difference is the growth). The bot taps "Play"
// after each game over, so the long run goes on through lost runs and scene reloads. Under ctest
// (--benchmark_min_time given) the long run lasts 2 minutes instead of 30.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "AllocationCounter.h"
#include "BenchFolder.h"
#include "app/AutoplayBot.h"
#include "app/CommandLine.h"
#include "app/HeadlessRunner.h"
#include "app/registerComponents.h"
#include "engine/loop/Engine.h"
#include "engine/platform/DataPaths.h"
#include "engine/platform/Random.h"
#include "engine/platform/SettingsStore.h"
#include "engine/scene/ContentLibrary.h"
#include "game/run/InGameScript.h"

namespace {

namespace fs = std::filesystem;

double gLongRunSeconds = 1800.0;
constexpr double kFrame = 1.0 / 60.0;

// kB from /proc/self/status ("VmHWM", "VmRSS").
long statusKb(const char* key) {
  std::ifstream in("/proc/self/status");
  const size_t n = std::strlen(key);
  for (std::string line; std::getline(in, line);)
    if (line.compare(0, n, key) == 0 && line.size() > n && line[n] == ':')
      return std::stol(line.substr(n + 1));
  return -1;
}

// Counts the allocations made inside the bot's poll.
class CountingBot : public engine::InputDevice {
 public:
  explicit CountingBot(app::AutoplayBot& bot) : bot_(bot) {}
  void poll(engine::Engine& e) override {
    const long long before = bench::allocations();
    bot_.poll(e);
    allocations += bench::allocations() - before;
  }
  long long allocations = 0;

 private:
  app::AutoplayBot& bot_;
};

// The game as `getaway --headless --autoplay` runs it.
struct Game {
  app::HeadlessSystems systems;
  app::AutoplayBot bot;
  CountingBot counting{bot};
  engine::Engine engine;

  explicit Game(uint32_t seed) : bot(nullptr, settings()) {
    // One data folder for every game of the program, removed when the program ends.
    static const bench::BenchFolder dir("autoplay");
    app::registerGameComponents();
    engine::DataPaths::setDataDir(dir.path());
    engine::SettingsStore::resetGlobal();
    engine::Random::setSeedOverride(seed);
    systems.attachTo(engine);
    engine.setInputDevice(&counting);
    engine.loadScene(engine::defaultAssetsDir() / "scenes" / "game.json");
  }
  static app::AutoplayBot::Settings settings() {
    app::AutoplayBot::Settings s;
    s.replayAfterGameOver = true;
    return s;
  }
  bool running() {
    engine::SceneNode* p = engine.scene().find("Player");
    auto* run = p ? p->getComponent<game::InGameScript>() : nullptr;
    return run && !run->isGamePaused();
  }
  void frames(long long n) {
    for (long long i = 0; i < n; ++i) engine.runFrame(kFrame);
  }
};

// Wall-clock speed of the whole game with the bot playing; one iteration is one frame.
void BM_AutoplaySpeed(benchmark::State& state) {
  Game g(static_cast<uint32_t>(state.range(0)));
  while (!g.running()) g.frames(1);
  g.frames(60);  // under way, the next patch filled
  const long long botBefore = g.counting.allocations;
  const long long allBefore = bench::allocations();
  long long frames = 0;
  for (auto _ : state) {
    g.engine.runFrame(kFrame);
    ++frames;
  }
  // Read before the counters below, whose own entries take the heap.
  const long long allDuring = bench::allocations() - allBefore;
  state.counters["sim_seconds_per_second"] =
      benchmark::Counter(static_cast<double>(frames) * kFrame, benchmark::Counter::kIsRate);
  state.counters["bot_allocs_per_frame"] =
      static_cast<double>(g.counting.allocations - botBefore) / static_cast<double>(frames);
  state.counters["allocs_per_frame"] = static_cast<double>(allDuring) / static_cast<double>(frames);
  const auto perFrame = [&g](uint64_t n) {
    return static_cast<double>(n) / static_cast<double>(g.engine.clock().frameCount());
  };
  state.counters["casts_per_frame"] = perFrame(g.bot.pilotCounters().casts);
  state.counters["rollouts_per_frame"] = perFrame(g.bot.pilotCounters().rollouts);
  state.counters["model_steps_per_frame"] = perFrame(g.bot.pilotCounters().modelSteps);
}
BENCHMARK(BM_AutoplaySpeed)->Arg(11)->Arg(14)->Unit(benchmark::kMicrosecond);

// The whole command `getaway --headless --autoplay --seconds 600 --seed N`, start-up (scene and
// templates read, pools filled) included: simulated seconds per wall-clock second on one core.
void BM_HeadlessCommand(benchmark::State& state) {
  const bench::BenchFolder folder("command");
  const fs::path& dir = folder.path();
  const double seconds = 600.0;
  const app::ParseResult parsed =
      app::parseCommandLine({"--headless", "--autoplay", "--seconds", "600", "--seed",
                             std::to_string(state.range(0)), "--data-dir", dir.string()});
  if (!parsed.error.empty()) {
    state.SkipWithError(parsed.error.c_str());
    return;
  }
  for (auto _ : state) {
    std::ostringstream out, err;
    if (app::runHeadless(parsed.options, out, err) != 0) {
      state.SkipWithError(err.str().c_str());
      break;
    }
  }
  state.counters["sim_seconds_per_second"] = benchmark::Counter(
      seconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_HeadlessCommand)->Arg(3)->Arg(11)->Unit(benchmark::kMillisecond);

// The same command as its own process, the way a player or a script starts it: the libraries
// linked at start and the exit count too. The child inherits this process's CPU set.
void BM_HeadlessProcess(benchmark::State& state) {
  const bench::BenchFolder folder("process");
  const std::string binary = (fs::path(GETAWAY_BUILD_DIR) / "getaway").string();
  const std::string seed = std::to_string(state.range(0));
  const std::string data = folder.path().string();
  std::vector<const char*> argv = {binary.c_str(), "--headless", "--autoplay", "--seconds",
                                   "600",          "--seed",     seed.c_str(), "--data-dir",
                                   data.c_str(),   nullptr};
  for (auto _ : state) {
    const pid_t child = fork();
    if (child == 0) {
      // Its log lines are not the figure.
      if (const int null = open("/dev/null", O_WRONLY); null >= 0) {
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
      }
      execv(binary.c_str(), const_cast<char* const*>(argv.data()));
      _exit(127);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
      state.SkipWithError(("could not run " + binary).c_str());
      break;
    }
  }
  state.counters["sim_seconds_per_second"] = benchmark::Counter(
      600.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_HeadlessProcess)->Arg(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// A long simulated run: memory at its peak, after the first minute and at its end.
void BM_LongRunMemory(benchmark::State& state) {
  for (auto _ : state) {
    Game g(11);
    const auto start = std::chrono::steady_clock::now();
    g.frames(60 * 60);
    const long rssMinute = statusKb("VmRSS");
    const long botBefore = static_cast<long>(g.counting.allocations);
    const long long allBefore = bench::allocations();
    g.frames(static_cast<long long>((gLongRunSeconds - 60.0) * 60.0));
    const long long allAfterMinute = bench::allocations() - allBefore;
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const long rssEnd = statusKb("VmRSS");
    state.counters["simulated_s"] = gLongRunSeconds;
    state.counters["sim_seconds_per_second"] = gLongRunSeconds / wall;
    state.counters["VmHWM_kB"] = static_cast<double>(statusKb("VmHWM"));
    state.counters["VmRSS_1min_kB"] = static_cast<double>(rssMinute);
    state.counters["VmRSS_end_kB"] = static_cast<double>(rssEnd);
    state.counters["growth_kB"] = static_cast<double>(rssEnd - rssMinute);
    // Scene reloads after a lost run take the heap; a run that is never lost takes none.
    state.counters["allocs_after_1min"] = static_cast<double>(allAfterMinute);
    state.counters["bot_allocs_after_1min"] =
        static_cast<double>(static_cast<long>(g.counting.allocations) - botBefore);
  }
}
BENCHMARK(BM_LongRunMemory)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::strncmp(argv[i], "--benchmark_min_time", 20) == 0) gLongRunSeconds = 120.0;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
