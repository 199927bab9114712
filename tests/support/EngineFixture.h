// Shared test helpers: a probe component that writes every hook it receives into a journal,
// temporary folders (TempDir.h), and a way to load a scene from JSON text.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/loop/Engine.h"
#include "engine/scene/Component.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/ContentLibrary.h"
#include "support/TempDir.h"

namespace testing_support {

// Every probe hook appends "<tag>:<hook>" here.
inline std::vector<std::string>& journal() {
  // Static within an inline function, so all files of a test program share one journal. It
  // outlives each test, which is why the fixture's SetUp clears it.
  static std::vector<std::string> j;
  return j;
}

class Probe : public engine::Component {
  ENGINE_COMPONENT_INLINE(Probe)

 public:
  // Set it per node in the scene JSON to tell probes apart: tag "a" gives entries such as
  // "a:start" and "a:destroy".
  std::string tag = "probe";
  int frames = 0;
  int steps = 0;
  float value = 0.0f;
  engine::SceneNode* target = nullptr;
  std::vector<float> numbers;
  const engine::Template* prefab = nullptr;
  Probe* buddy = nullptr;
  std::vector<Probe*> friends;

  static void describe(engine::TypeBuilder<Probe>& t) {
    t.field<&Probe::tag>("tag")
        .field<&Probe::value>("value")
        .field<&Probe::target>("target")
        .field<&Probe::numbers>("numbers")
        .field<&Probe::prefab>("prefab")
        .field<&Probe::buddy>("buddy")
        .field<&Probe::friends>("friends")
        .field<&Probe::frames>("frames")
        .field<&Probe::steps>("steps");
  }
  void onCreate() override { note("create"); }
  void start() override { note("start"); }
  void update() override {
    // Counted whether or not journalFrames is set, so a test can check the number of calls without
    // an entry for each frame.
    ++frames;
    if (journalFrames) note("frame");
  }
  void fixedUpdate() override {
    ++steps;
    if (journalFrames) note("step");
  }
  void onDestroy() override { note("destroy"); }
  void onApplicationPause(bool p) override { note(p ? "pause" : "resume"); }
  void onApplicationQuit() override { note("quit"); }

  // One switch for all probes. SetUp turns it off again, so a test that sets it does not change
  // the next one's journal.
  static inline bool journalFrames = false;

 private:
  void note(const char* hook) { journal().push_back(tag + ":" + hook); }
};

// A second type, to check the execution-order table.
class EarlyProbe : public engine::Component {
  ENGINE_COMPONENT_INLINE(EarlyProbe)

 public:
  std::string tag = "early";
  static void describe(engine::TypeBuilder<EarlyProbe>& t) { t.field<&EarlyProbe::tag>("tag"); }
  void start() override { journal().push_back(tag + ":start"); }
  // Unlike Probe, this journals each frame whatever journalFrames says.
  void update() override { journal().push_back(tag + ":frame"); }
};

inline void registerProbes() {
  engine::ComponentRegistry::global().add<Probe>();
  engine::ComponentRegistry::global().add<EarlyProbe>();
  // The order is looked up by the type's name as text, so renaming the class means changing this
  // string too.
  engine::ComponentRegistry::global().setExecutionOrder("EarlyProbe", -10);
}

// An engine whose templates live in the temp folder's "templates" subfolder.
struct EngineFixture : ::testing::Test {
  // Declared before the engine and so destroyed after it: the folder still exists while the engine
  // shuts down.
  TempDir dir;
  std::unique_ptr<engine::Engine> engine;

  void SetUp() override {
    registerProbes();
    journal().clear();
    Probe::journalFrames = false;
    engine = std::make_unique<engine::Engine>(
        std::make_unique<engine::ContentLibrary>(dir.path() / "templates"));
  }
  void loadScene(const std::string& json) { engine->loadScene(dir.write("scene.json", json)); }
  // At the default step, frames(30) passes half a second.
  void frames(int n, double seconds = 1.0 / 60.0) {
    for (int i = 0; i < n; ++i) engine->runFrame(seconds);
  }
  engine::Scene& scene() { return engine->scene(); }
};

}  // namespace testing_support
