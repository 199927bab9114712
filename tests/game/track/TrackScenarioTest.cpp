// A minute of running over the shipped patches, headless: a stand-in runner advances along
// the chained paths every physics step, and the chain is seen to make and destroy patches as
// the sequencer's table says, with the runner's way continuous across every patch end.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>

#include "engine/platform/Random.h"
#include "game/chase/CameraController.h"
#include "game/pickups/PowerupsMainController.h"
#include "game/player/ControllerScript.h"
#include "game/presentation/MenuScript.h"
#include "game/presentation/SoundManager.h"
#include "game/run/InGameScript.h"
#include "game/track/PatchTemplateList.h"
#include "game/track/PathMath.h"
#include "game/track/TrackFixtures.h"

namespace {

using engine::Vec3;

// Collaborators of the run controller that stay out of the way.
struct QuietSound : game::SoundManager {
  ENGINE_COMPONENT_INLINE(QuietSound)
 public:
  void start() override {}
  void update() override {}
};
struct QuietPowerups : game::PowerupsMainController {
  ENGINE_COMPONENT_INLINE(QuietPowerups)
 public:
  void start() override {}
  void fixedUpdate() override {}
};
struct QuietMenus : game::MenuScript {
  ENGINE_COMPONENT_INLINE(QuietMenus)
 public:
  void start() override {}
  void fixedUpdate() override {}
  void displayPauseMenu() override {}
  void displayGameOverMenu() override {}
  void ShowMenu(game::MenuIDs) override {}
  void hideHUDElements() override {}
  void showHUDElements() override {}
  void setMenuScriptStatus(bool) override {}
};
struct QuietCamera : game::CameraController {
  ENGINE_COMPONENT_INLINE(QuietCamera)
 public:
  void start() override {}
  void update() override {}
  void fixedUpdate() override {}
  void launchGame() override {}
  void setCameraShakeImpulseValue(int) override {}
};
struct QuietController : game::ControllerScript {
  ENGINE_COMPONENT_INLINE(QuietController)
 public:
  void start() override {}
  void update() override {}
  void fixedUpdate() override {}
};

// The runner: every unpaused physics step it advances along the path by `speed` and stands
// in the left lane, 16 across the path from the centre line.
struct StandInRunner : engine::Component {
  ENGINE_COMPONENT_INLINE(StandInRunner)
 public:
  float speed = 6.0f;
  float distance = 50.0f;
  int steps = 0;
  std::vector<Vec3> positions;
  game::CheckPointsMain* path = nullptr;
  game::InGameScript* run = nullptr;

  void start() override {
    path = getComponent<game::CheckPointsMain>();
    run = getComponent<game::InGameScript>();
    positions.reserve(4000);
  }
  void fixedUpdate() override {
    if (run->isGamePaused()) return;
    distance = path->SetNextMidPointandRotation(distance, speed);
    const engine::Vec3 dir = path->getCurrentDirection();
    const engine::Vec2 across = game::path::rotateAlongZAxis({dir.x, dir.z}, 90.0f).normalized();
    const engine::Vec2 mid = path->getCurrentMidPoint();
    node().setPosition({mid.x + across.x * 16.0f, 0.6f, mid.y + across.y * 16.0f});
    positions.push_back(node().position());
    ++steps;
  }
};

struct Scenario : track_test::TrackFixture {
  void SetUp() override {
    TrackFixture::SetUp();
    auto& registry = engine::ComponentRegistry::global();
    registry.add<QuietSound>();
    registry.add<QuietPowerups>();
    registry.add<QuietController>();
    registry.add<QuietMenus>();
    registry.add<QuietCamera>();
    registry.add<StandInRunner>();
  }
};

TEST_F(Scenario, AMinuteOfRunningTakesAndPutsAwayPatchesAsTheChainSays) {
  const auto templates = std::filesystem::path(GETAWAY_SOURCE_DIR) / "assets" / "templates";
  nlohmann::json list = nlohmann::json::array();
  for (const auto& e : std::filesystem::directory_iterator(templates / "patches"))
    list.push_back("patches/" + e.path().stem().string());
  engine::Random::setSeed(2024);
  nlohmann::json content = {
      {"templates", templates.string()},
      {"nodes",
       {{{"name", "SoundManager"}, {"components", {{{"type", "QuietSound"}}}}},
        {{"name", "MenuGroup"}, {"components", {{{"type", "QuietMenus"}}}}},
        {{"name", "Main Camera"}, {"components", {{{"type", "QuietCamera"}}}}},
        {{"name", "Player"},
         {"components",
          {{{"type", "InGameScript"}},
           {{"type", "QuietController"}},
           {{"type", "QuietPowerups"}},
           {{"type", "CheckPointsMain"}},
           {{"type", "PatchesRandomizer"}, {"patchesPrefabs", list}},
           {{"type", "CountingGenerator"}},
           {{"type", "StandInRunner"}}}}}}}};
  loadScene(content.dump());
  frames(2);  // starts, then the run controller settles in the menu state
  engine::SceneNode* player = scene().find("Player");
  auto* runController = player->getComponent<game::InGameScript>();
  auto* runner = player->getComponent<StandInRunner>();
  auto* sequencer = player->getComponent<game::PatchesRandomizer>();
  auto* generator = player->getComponent<track_test::CountingGenerator>();
  ASSERT_TRUE(runController->isGamePaused());
  frames(30);
  EXPECT_EQ(runner->steps, 0) << "nothing moves in the menu state";
  runController->launchGame();

  auto livePatches = [&] {
    std::map<float, std::string> byX;
    for (size_t i = 0; i < scene().rootCount(); ++i) {
      engine::SceneNode* n = scene().rootAt(i);
      if (n->activeSelf() && game::findCheckPointsGroup(*n)) byX[n->position().x] = n->name();
    }
    return byX;
  };

  std::set<std::string> kinds;
  float expectedCovered = 0.0f;
  float currentLength = game::CheckPointsMain::fPathLength;
  float currentX = 0.0f;
  int changes = 0;
  const int frameCount = 60 * 60;
  for (int f = 0; f < frameCount; ++f) {
    frames(1);
    const float runnerX = player->position().x;
    const float nowX = sequencer->getCurrentPatch()->position().x;
    if (nowX != currentX) {
      // One patch end per frame at this speed; its length joins the covered distance.
      ASSERT_EQ(nowX, currentX + 3000.0f) << "frame " << f;
      expectedCovered += currentLength;
      currentLength = game::CheckPointsMain::fPathLength;
      currentX = nowX;
      ++changes;
      EXPECT_EQ(generator->requests, changes);
    }
    EXPECT_FLOAT_EQ(sequencer->getCoveredDistance(), expectedCovered);
    EXPECT_EQ(sequencer->getNextPatch()->position().x, currentX + 3000.0f) << "frame " << f;

    // The patch behind lives until the runner is more than 100 past the current origin.
    const auto live = livePatches();
    const bool behindDue = runnerX > currentX + 100.0f;
    std::vector<float> expected;
    if (currentX > 0.0f && !behindDue) expected.push_back(currentX - 3000.0f);
    expected.push_back(currentX);
    expected.push_back(currentX + 3000.0f);
    std::vector<float> actual;
    for (const auto& [x, name] : live) {
      actual.push_back(x);
      kinds.insert(name);
    }
    ASSERT_EQ(actual, expected) << "frame " << f << ", runner at x " << runnerX;
  }

  EXPECT_GE(changes, 5);
  EXPECT_GE(kinds.size(), 3u) << "random templates";
  // A continuous way: no step jumps, even across patch ends (where the step's advance is
  // applied twice) and between templates of different kinds.
  float longest = 0.0f;
  for (size_t i = 1; i < runner->positions.size(); ++i)
    longest = std::max(longest, Vec3::distance(runner->positions[i - 1], runner->positions[i]));
  EXPECT_LE(longest, 2.0f * runner->speed + 0.5f);
  EXPECT_EQ(runner->steps, 3000);
}

}  // namespace
