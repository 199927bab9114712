// Shared pieces of the track tests: hand-made path records (evenly spaced straight lines, so
// every expected point is plain arithmetic), patch templates written to a temp folder, and a
// scene with the track components on "Player".
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/registerComponents.h"
#include "engine/math/Vec3.h"
#include "engine/platform/Log.h"
#include "engine/scene/ComponentRegistry.h"
#include "game/track/CheckPointsMain.h"
#include "game/track/ElementsGenerator.h"
#include "game/track/PatchesRandomizer.h"
#include "game/track/PathLineDrawer.h"
#include "support/EngineFixture.h"

namespace track_test {

using engine::Vec3;

// 53 points 60 apart along the heading `degrees` (57.3 per radian) from the origin: real
// points 0..51 span 3000, with a guide point 60 before and 60 after.
inline std::vector<Vec3> straightRecord(float degrees = 0.0f, float spacing = 60.0f) {
  const float r = degrees / 57.3f;
  std::vector<Vec3> pts;
  for (int i = 0; i < 53; ++i) {
    const float along = spacing * static_cast<float>(i - 1);
    pts.push_back({along * std::cos(r), 0.0f, along * std::sin(r)});
  }
  return pts;
}

inline nlohmann::json pointsJson(const std::vector<Vec3>& pts) {
  nlohmann::json a = nlohmann::json::array();
  for (const Vec3& p : pts) a.push_back({p.x, p.y, p.z});
  return a;
}

// A patch template: a "CheckPoints" group with the record, and a ground child.
inline nlohmann::json patchTemplate(const std::vector<Vec3>& record, float length,
                                    const std::string& groupName = "CheckPoints") {
  return {{"name", "Patch"},
          {"children",
           {{{"name", "Ground"}},
            {{"name", groupName},
             {"components",
              {{{"type", "PathLineDrawer"},
                {"Parameterized_CPPositions", pointsJson(record)},
                {"fPathLength", length}}}}}}}};
}

// Geometry stand-in for the tests that must see the distance handed to the player.
class RecordingCheckPoints : public game::CheckPointsMain {
  ENGINE_COMPONENT_INLINE(RecordingCheckPoints)

 public:
  std::vector<float> handedOver;

 protected:
  void handDistanceToController(float distance) override { handedOver.push_back(distance); }
};

// Element generator stand-in: counts the fills asked for.
class CountingGenerator : public game::ElementsGenerator {
  ENGINE_COMPONENT_INLINE(CountingGenerator)

 public:
  int requests = 0;
  void start() override {}
  void update() override {}
  void generateElements() override { ++requests; }
};

inline void registerTrackTestTypes() {
  app::registerGameComponents();
  auto& registry = engine::ComponentRegistry::global();
  registry.add<RecordingCheckPoints>();
  registry.add<CountingGenerator>();
  registry.setExecutionOrder("RecordingCheckPoints", -60);
  registry.setExecutionOrder("CountingGenerator", -40);
}

struct TrackFixture : testing_support::EngineFixture {
  void SetUp() override {
    EngineFixture::SetUp();
    registerTrackTestTypes();
  }
  void writeTemplate(const std::string& resource, const nlohmann::json& j) {
    dir.write("templates/" + resource + ".json", j.dump());
  }
  // "Player" with the recording geometry and the sequencer over `templates`; started.
  void loadTrack(const std::vector<std::string>& templates) {
    nlohmann::json content = {{"nodes",
                               {{{"name", "Player"},
                                 {"components",
                                  {{{"type", "RecordingCheckPoints"}},
                                   {{"type", "PatchesRandomizer"}, {"patchesPrefabs", templates}},
                                   {{"type", "CountingGenerator"}}}}}}}};
    loadScene(content.dump());
    frames(1);
    player = scene().find("Player");
    geometry = player->getComponent<RecordingCheckPoints>();
    sequencer = player->getComponent<game::PatchesRandomizer>();
    generator = player->getComponent<CountingGenerator>();
  }
  // The patches on the track (copies waiting in the pool are switched off), by world x.
  std::vector<float> patchOrigins() {
    std::vector<float> xs;
    for (size_t i = 0; i < scene().rootCount(); ++i) {
      engine::SceneNode* n = scene().rootAt(i);
      if (n->name() == "Patch" && n->activeSelf()) xs.push_back(n->position().x);
    }
    return xs;
  }

  engine::SceneNode* player = nullptr;
  RecordingCheckPoints* geometry = nullptr;
  game::PatchesRandomizer* sequencer = nullptr;
  CountingGenerator* generator = nullptr;
};

}  // namespace track_test
