// Scenes that lack what a component works with: every registered component type alone on one
// node, and the shipped scene with parts of its HUD taken out. Each runs its frames without a
// crash; a component that misses a collaborator says so once and stays still.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <nlohmann/json.hpp>

#include "engine/platform/Log.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/ContentLibrary.h"
#include "game/player/ControllerScript.h"
#include "game/run/InGameScript.h"
#include "support/GameHarness.h"

namespace {

struct ComponentsAlone : testing_support::GameHarness {
  std::filesystem::path write(const std::string& name, const nlohmann::json& scene) {
    const std::filesystem::path file = dir.path() / name;
    std::ofstream(file) << scene.dump();
    return file;
  }
  // Loads the scene and runs 60 frames; false (with the reason) if the load refused it.
  bool run(const std::filesystem::path& file, std::string& refusal) {
    engine = std::make_unique<engine::Engine>();
    engine->setPhysics(&physics);
    engine->setAudio(&audio);
    engine->setInputDevice(&input);
    input.at(0, {engine::InputEvent::Type::Screen, kWidth, kHeight});
    try {
      engine->loadScene(file);
    } catch (const std::exception& e) {
      refusal = e.what();
      return false;
    }
    frames(60);
    return true;
  }
};

// No line of the log is written more than `most` times.
void expectNoRepeatedLines(const engine::CaptureLog& log, int most) {
  std::map<std::string, int> seen;
  for (const std::string& line : log.lines()) ++seen[line];
  for (const auto& [line, count] : seen) EXPECT_LE(count, most) << line;
}

TEST_F(ComponentsAlone, EveryComponentTypeAloneRunsSixtyFrames) {
  const auto types = engine::ComponentRegistry::global().types();
  ASSERT_GT(types.size(), 40u);
  for (const engine::ComponentType* type : types) {
    SCOPED_TRACE(type->name());
    engine::CaptureLog log;
    const nlohmann::json scene = {
        {"nodes", {{{"name", "N"}, {"components", {{{"type", type->name()}}}}}}}};
    std::string refusal;
    if (!run(write("alone.json", scene), refusal)) {
      // A refused load names the file.
      EXPECT_NE(refusal.find("alone.json"), std::string::npos) << refusal;
      continue;
    }
    expectNoRepeatedLines(log, 2);
    engine.reset();
  }
}

TEST_F(ComponentsAlone, TheShippedSceneRunsWithoutPartsOfItsHud) {
  std::ifstream in(engine::defaultAssetsDir() / "scenes" / "game.json");
  const nlohmann::json shipped = nlohmann::json::parse(in);
  struct Case {
    const char* missing;
    bool runs;  // the run still starts, pauses and resumes: the part only showed something
  };
  for (const Case& c : {Case{"HUDPauseCounter", true}, Case{"HUDPUMeter", true},
                        Case{"HUDGroup", false}, Case{"HUDCamera", false}}) {
    // Named copies: a lambda below reads the name, and structured bindings cannot be captured by
    // every compiler the game builds with.
    const std::string missing = c.missing;
    const bool runs = c.runs;
    SCOPED_TRACE(missing);
    nlohmann::json content = shipped;
    int removed = 0;
    std::function<void(nlohmann::json&)> prune = [&](nlohmann::json& nodes) {
      for (auto it = nodes.begin(); it != nodes.end();) {
        if ((*it).value("name", "") == missing) {
          it = nodes.erase(it);
          ++removed;
          continue;
        }
        if (it->contains("children")) prune((*it)["children"]);
        ++it;
      }
    };
    prune(content["nodes"]);
    ASSERT_EQ(removed, 1);
    engine::CaptureLog log;
    engine::SettingsStore::global().setInt("Replay", 1);  // a run starts at once
    std::string refusal;
    const std::filesystem::path file = write("game.json", content);
    if (!run(file, refusal)) {
      EXPECT_NE(refusal.find("game.json"), std::string::npos) << refusal;
      continue;
    }
    // A pause, the countdown of the resume, and a power-up's time on the meter.
    key(engine::Key::P);
    frames(30);
    if (scene().findPath("HUDMainGroup/HUDCamera"))
      tap("MenuGroup/PauseMenu/Buttons/Button_Resume");
    frames(60 * 6);
    EXPECT_TRUE(log.contains(missing)) << "nothing said that " << missing << " is missing";
    auto* cs = scene().find("Player")->getComponent<game::ControllerScript>();
    auto* run = scene().find("Player")->getComponent<game::InGameScript>();
    if (runs) {
      EXPECT_FALSE(run->isGamePaused()) << "the resume did not happen";
      EXPECT_GT(cs->getCurrentMileage(), 10.0f);
    } else {
      EXPECT_EQ(cs->getCurrentMileage(), 0.0f) << "the runner should stay still";
    }
    expectNoRepeatedLines(log, 2);
    engine.reset();
  }
}

}  // namespace
