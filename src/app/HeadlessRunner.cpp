// Wires the engine for a headless run: content, settings location, seed, input script or
// recorder, tracer; then runs the frames and writes the summary.
#include "app/HeadlessRunner.h"

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <ostream>

#include "app/RunSummary.h"
#include "app/Tracer.h"
#include "app/registerComponents.h"
#include "engine/audio/VirtualAudioDevice.h"
#include "engine/input/ScriptedInput.h"
#include "engine/loop/Engine.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/DataPaths.h"
#include "engine/platform/Log.h"
#include "engine/platform/Random.h"
#include "engine/platform/SettingsStore.h"
#include "engine/scene/ContentLibrary.h"
#include "engine/ui/ScreenRenderer.h"
#include "services/MoreAppsConfig.h"

namespace app {

std::string defaultSceneFile() {
  return (engine::defaultAssetsDir() / "scenes" / "game.json").string();
}

int runHeadless(const Options& o, std::ostream& out, std::ostream& err) {
  registerGameComponents();
  if (o.dataDir.empty())
    engine::DataPaths::reset();
  else
    engine::DataPaths::setDataDir(o.dataDir);
  engine::SettingsStore::resetGlobal();
  engine::Random::setSeedOverride(o.seed);
  if (!o.catalogueUrl.empty()) services::MoreAppsConfig::setCatalogueUrlOverride(o.catalogueUrl);

  std::vector<engine::ScriptedEvent> script;
  if (!o.inputFile.empty()) {
    try {
      script = engine::readInputScript(o.inputFile);
    } catch (const engine::InputScriptError& e) {
      err << e.what() << '\n';
      return 1;
    }
  }

  if (o.startRun) {
    try {
      engine::SettingsStore::global().setInt("Replay", 1);
    } catch (const std::exception& e) {
      err << "--start-run: " << e.what() << " (" << engine::DataPaths::settingsFile().string()
          << ")\n";
      return 1;
    }
  }

  // The world and the sound device outlive the engine that uses them.
  engine::PhysicsWorld physics;
  engine::VirtualAudioDevice audio;
  // Screen controls (popups, cards) take clicks headless too; nothing is drawn.
  engine::ScreenRenderer screenControls;
  engine::Engine eng;
  eng.setPhysics(&physics);
  eng.setAudio(&audio);
  eng.addSystem(&screenControls);
  engine::ScriptedInput input(std::move(script));
  eng.setInputDevice(&input);

  std::ofstream recordFile;
  std::unique_ptr<engine::InputRecorder> recorder;
  if (!o.recordFile.empty()) {
    recordFile.open(o.recordFile);
    if (!recordFile) {
      err << "--record: cannot write " << o.recordFile << '\n';
      return 1;
    }
    recorder = std::make_unique<engine::InputRecorder>(recordFile);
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
      o.frames ? *o.frames : static_cast<long long>(std::llround(o.seconds.value_or(60.0) * o.fps));
  const double frameSeconds = 1.0 / o.fps;
  for (long long f = 0; f < frames; ++f) eng.runFrame(frameSeconds);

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
  return 0;
}

}  // namespace app
