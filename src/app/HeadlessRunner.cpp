// Wires the engine for a headless run: content, settings location, seed, input script or
// recorder, the autoplay bot, tracer; then runs the frames and writes the summary. With --runs
// or --stats it plays run after run, each on a fresh engine and scene, and writes a line per
// run and the aggregates.
#include "app/HeadlessRunner.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <ostream>

#include "app/AutoplayBot.h"
#include "app/RecordingFile.h"
#include "app/RunStats.h"
#include "app/RunSummary.h"
#include "app/Tracer.h"
#include "app/registerComponents.h"
#include "engine/input/ScriptedInput.h"
#include "engine/loop/Engine.h"
#include "engine/platform/DataPaths.h"
#include "engine/platform/Log.h"
#include "engine/platform/Random.h"
#include "engine/platform/SettingsStore.h"
#include "engine/scene/ContentLibrary.h"
#include "game/presentation/MenuScript.h"
#include "game/run/InGameScript.h"
#include "game/track/CheckPointsMain.h"
#include "services/AdsManager.h"
#include "services/GameServiceManager.h"
#include "services/MoreAppsConfig.h"
#include "services/Nox_HUD.h"
#include "services/Nox_Popup.h"

namespace app {

namespace {

// Follows a run from the outside: when it was launched and lost, and whether the game-over
// menu is up.
class RunWatch {
 public:
  void afterFrame(engine::Engine& e) {
    if (generation_ != e.scene().destroyGeneration()) {
      generation_ = e.scene().destroyGeneration();
      engine::SceneNode* player = e.scene().find("Player");
      engine::SceneNode* menus = e.scene().find("MenuGroup");
      run_ = player ? player->getComponent<game::InGameScript>() : nullptr;
      track_ = player ? player->getComponent<game::CheckPointsMain>() : nullptr;
      menus_ = menus ? menus->getComponent<game::MenuScript>() : nullptr;
    }
    if (!run_) return;
    const double t = e.clock().timeExact();
    if (launchedAt_ < 0 && !run_->isGamePaused()) launchedAt_ = t;
    if (launchedAt_ >= 0 && lostAt_ < 0 && run_->isEnergyZero()) lostAt_ = t;
    if (track_) patches_ = track_->PatchNumber > 1 ? track_->PatchNumber - 1 : 0;
  }
  bool gameOver() const { return menus_ && menus_->isMenuShown(game::MenuIDs::GameOverMenu); }
  RunRecord record(engine::Engine& e, uint32_t seed) const {
    RunSummary s = readRunSummary(e);
    RunRecord r;
    r.seed = seed;
    const double end = lostAt_ >= 0 ? lostAt_ : e.clock().timeExact();
    r.time = launchedAt_ >= 0 ? end - launchedAt_ : 0;
    r.distance = s.distance;
    r.score = s.score;
    r.coins = s.coins;
    r.ended = s.ended;
    r.patches = patches_;
    return r;
  }

 private:
  uint64_t generation_ = ~0ull;
  game::InGameScript* run_ = nullptr;
  game::CheckPointsMain* track_ = nullptr;
  game::MenuScript* menus_ = nullptr;
  double launchedAt_ = -1, lostAt_ = -1;
  int patches_ = 0;
};

struct RunSetup {
  const Options& o;
  const engine::InputScript& script;
  std::optional<uint32_t> seed;
  bool untilGameOver;
  double seconds;
  bool exitWhenDone = false;  // the last run of a process that ends with it
};

#if defined(__SANITIZE_ADDRESS__)
#define GETAWAY_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define GETAWAY_LEAK_CHECKED 1
#endif
#endif
// In the browser build the runtime ends the program its own way.
#if defined(GETAWAY_LEAK_CHECKED) || defined(__EMSCRIPTEN__)
constexpr bool kQuickExit = false;
#else
constexpr bool kQuickExit = true;
#endif

// Ends the process with `code` once every stream is flushed; the settings store commits each
// write as it is made and the log flushes every line, so nothing is left to save.
[[noreturn]] void exitFlushed(std::ostream& out, std::ostream& err, int code) {
  out.flush();
  err.flush();
  std::fflush(nullptr);
  std::_Exit(code);
}

// One run on a fresh engine; returns the exit code, fills `record`.
int runOnce(const RunSetup& setup, std::ostream& out, std::ostream& err, RunRecord& record) {
  const Options& o = setup.o;
  engine::Random::setSeedOverride(setup.seed);
  // An unseeded run starts from the generator's state in a fresh process, so a replay in the
  // same process (tests, --runs) draws as the recorded run did before its first seed.
  if (!setup.seed) engine::Random::setSeed(0);
  if (o.startRun) {
    try {
      engine::SettingsStore::global().setInt("Replay", 1);
    } catch (const std::exception& e) {
      err << "--start-run: " << e.what() << " (" << engine::DataPaths::settingsFile().string()
          << ")\n";
      return 1;
    }
  }

  // Each run is a fresh application: the service managers of the last run's engine went with
  // it, and their "quitting" state must not refuse this run's requests.
  services::GameServiceManager::resetForTesting();
  services::AdsManager::resetForTesting();
  services::Nox_Popup::resetSingletonForTesting();
  services::Nox_HUD::resetSingletonForTesting();

  HeadlessSystems systems;
  engine::Engine eng;
  systems.attachTo(eng);
  // The script's seeds replay an unseeded run; a seed given on the command line wins.
  engine::ScriptedInput input(setup.script, !o.seed && o.runs == 1 && !o.stats);
  AutoplayBot bot(&input);
  eng.setInputDevice(o.autoplay ? static_cast<engine::InputDevice*>(&bot) : &input);

  RecordingFile recordFile;
  std::unique_ptr<engine::InputRecorder> recorder;
  if (!o.recordFile.empty()) {
    std::string problem;
    if (!recordFile.open(o.recordFile, problem)) {
      err << problem << '\n';
      return 1;
    }
    recorder = std::make_unique<engine::InputRecorder>(recordFile.stream(), &eng);
    eng.input().setListener(recorder.get());
  }

  std::unique_ptr<Tracer> tracer;
  if (!o.trace.empty()) {
    tracer = std::make_unique<Tracer>(o.trace, out);
    eng.addSystem(tracer.get());
  }

  const std::string sceneFile = o.sceneFile.empty() ? defaultSceneFile() : o.sceneFile;
  try {
    eng.loadScene(sceneFile);
  } catch (const engine::ContentError& e) {
    err << e.what() << '\n';
    return 1;
  }
  if (tracer && !tracer->problems().empty()) {
    for (const std::string& p : tracer->problems()) err << p << '\n';
    return 2;
  }

  const long long frames =
      o.frames ? *o.frames : static_cast<long long>(std::llround(setup.seconds * o.fps));
  const double frameSeconds = 1.0 / o.fps;
  RunWatch watch;
  for (long long f = 0; f < frames; ++f) {
    eng.runFrame(frameSeconds);
    watch.afterFrame(eng);
    if (setup.untilGameOver && watch.gameOver()) break;
  }
  record = watch.record(eng, setup.seed.value_or(0));

  if (o.summary) {
    nlohmann::ordered_json s;
    writeRunSummary(readRunSummary(eng), s);
    s["frames"] = eng.clock().frameCount();
    nlohmann::json plain = s;
    roundFloats(plain);
    for (auto& [k, v] : s.items()) v = plain[k];
    out << nlohmann::ordered_json{{"summary", s}}.dump() << '\n';
  }
  eng.quit();
  eng.input().setListener(nullptr);
  recorder.reset();
  if (std::string problem; !recordFile.finish(problem)) {
    err << problem << '\n';
    return 1;
  }
  if (setup.exitWhenDone) exitFlushed(out, err, 0);
  return 0;
}

}  // namespace

void HeadlessSystems::attachTo(engine::Engine& engine) {
  // Nothing draws: the animated parts of the models need not be posed.
  engine.renderSettings().posesShown = false;
  engine.setPhysics(&physics);
  engine.setAudio(&audio);
  engine.addSystem(&screenControls);
}

std::string defaultSceneFile() {
  return (engine::defaultAssetsDir() / "scenes" / "game.json").string();
}

int runHeadless(const Options& o, std::ostream& out, std::ostream& err, AfterRuns after) {
  applyProcessOptions(o);

  engine::InputScript script;
  if (!o.inputFile.empty()) {
    try {
      script = engine::readInputScript(o.inputFile);
    } catch (const engine::InputScriptError& e) {
      err << e.what() << '\n';
      return 1;
    }
  }

  const bool many = o.runs > 1 || o.stats;
  std::vector<RunRecord> records;
  records.reserve(static_cast<size_t>(o.runs));
  for (int i = 0; i < o.runs; ++i) {
    std::optional<uint32_t> seed = o.seed;
    if (many) seed = o.seed.value_or(0) + static_cast<uint32_t>(i);
    // With --stats the aggregates follow the last run, so that process ends here.
    const bool exitWhenDone =
        kQuickExit && after == AfterRuns::ExitProcess && i + 1 == o.runs && !o.stats;
    const RunSetup setup{o,           script, seed, many, o.seconds.value_or(many ? 300.0 : 60.0),
                         exitWhenDone};
    RunRecord record;
    const int code = runOnce(setup, out, err, record);
    if (code != 0) {
      return code;
    }
    records.push_back(record);
    if (o.stats) out << runRecordJson(i, record).dump() << std::endl;
  }
  if (o.stats) out << aggregateJson(records).dump() << '\n';
  return 0;
}

}  // namespace app
