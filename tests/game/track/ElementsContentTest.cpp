// The element content: the generator's templates are checked when the scene loads, and each
// shipped obstacle, met by the real runner of the game scene, is passed the way it looks: a
// jump over the low ones and the thin overhead bars, a duck under the bars, a lane change past
// single-lane ones.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/animation/Animator.h"
#include "engine/math/Quat.h"
#include "engine/physics/BoxCollider.h"
#include "engine/scene/Template.h"
#include "game/track/ElementsGameScene.h"
#include "game/track/ObstacleScript.h"

namespace {

using engine::Key;
using engine::Vec3;

// ---- Load checks ----

struct LoadCheck : testing_support::EngineFixture {
  void SetUp() override {
    EngineFixture::SetUp();
    app::registerGameComponents();
  }
  void writeTemplate(const std::string& resource, const nlohmann::json& j) {
    dir.write("templates/" + resource + ".json", j.dump());
  }
  // The problems of loading a generator with these fields; empty when it loads.
  std::vector<std::string> problems(const nlohmann::json& fields) {
    nlohmann::json generator = fields;
    generator["type"] = "ElementsGenerator";
    nlohmann::json content = {{"nodes", {{{"name", "Holder"}, {"components", {generator}}}}}};
    try {
      engine->scene();
      engine::ContentLibrary library(dir.path() / "templates");
      library.readScene(dir.write("scene.json", content.dump()));
    } catch (const engine::ContentError& e) {
      return e.problems();
    }
    return {};
  }
};

nlohmann::json obstacleTemplate(nlohmann::json script) {
  nlohmann::json t = {{"name", "Obstacle"}, {"components", nlohmann::json::array()}};
  if (!script.is_null()) {
    script["type"] = "ObstacleScript";
    t["components"].push_back(script);
  }
  return t;
}

nlohmann::json pickupTemplate(nlohmann::json script) {
  nlohmann::json t = {{"name", "Pickup"}, {"components", nlohmann::json::array()}};
  if (!script.is_null()) {
    script["type"] = "PowerupScript";
    t["components"].push_back(script);
  }
  return t;
}

TEST_F(LoadCheck, BadTemplatesStopTheSceneWithAMessageNamingThem) {
  writeTemplate("o/good", obstacleTemplate({{"obstacleAreaType", 1}, {"frequency", 3}}));
  writeTemplate("o/bare", obstacleTemplate(nullptr));
  writeTemplate("o/coinkind", obstacleTemplate({{"obstacleAreaType", 3}, {"frequency", 3}}));
  writeTemplate("o/negative", obstacleTemplate({{"obstacleAreaType", 0}, {"frequency", -1}}));
  writeTemplate("o/huge", obstacleTemplate({{"obstacleAreaType", 0}, {"frequency", 2000000000}}));
  writeTemplate("p/good", pickupTemplate({{"powerupType", 1}, {"frequency", 100}}));
  writeTemplate("p/bare", pickupTemplate(nullptr));
  writeTemplate("p/negative", pickupTemplate({{"powerupType", 0}, {"frequency", -2}}));

  const nlohmann::json good = {{"obstaclePrefabs", {"o/good"}},
                               {"powerupPrefabs", {"p/good"}},
                               {"currencyPrefab", "p/good"}};
  EXPECT_TRUE(problems(good).empty());
  EXPECT_TRUE(problems({{"obstaclePrefabs", {"o/good"}}, {"currencyPrefab", "p/good"}}).empty())
      << "power-ups are optional";
  EXPECT_TRUE(
      problems({{"obstaclePrefabs", {"o/good", "o/huge"}}, {"currencyPrefab", "p/good"}}).empty())
      << "a frequency has no upper bound";

  struct Case {
    const char* field;
    nlohmann::json value;
    const char* message;
  };
  const Case cases[] = {
      {"obstaclePrefabs", {"o/good", "o/bare"}, "\"o/bare\" has no ObstacleScript"},
      {"obstaclePrefabs", {"o/coinkind"}, "obstacleAreaType is 3"},
      {"obstaclePrefabs", {"o/negative"}, "frequency is -1"},
      {"obstaclePrefabs", nlohmann::json::array(), "obstaclePrefabs is empty"},
      {"obstaclePrefabs", {nullptr}, "entry 0 names no template"},
      {"obstaclePrefabs", {"o/missing"}, "not found"},
      {"powerupPrefabs", {"p/bare"}, "\"p/bare\" has no PowerupScript"},
      {"powerupPrefabs", {"p/negative"}, "frequency is -2"},
      {"currencyPrefab", "p/bare", "\"p/bare\" has no PowerupScript"},
      {"currencyPrefab", nullptr, "currencyPrefab names no template"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    nlohmann::json fields = good;
    fields[c.field] = c.value;
    const auto found = problems(fields);
    ASSERT_FALSE(found.empty());
    bool named = false;
    for (const std::string& p : found) {
      named = named || p.find(c.message) != std::string::npos;
      EXPECT_NE(p.find(c.field), std::string::npos) << p;
    }
    EXPECT_TRUE(named) << found.front();
  }
}

// ---- The shipped obstacles against the runner ----

enum class Action { None, Jump, Duck, Dodge };

struct Meeting : elements_test::GameScene {
  // Meets the obstacle `resource` placed 450 along the straight patch in the runner's lane
  // (the middle one, or a side one first) with `action`; true when no sensor touched it.
  bool passes(const std::string& resource, bool sideLane, Action action) {
    TearDown();
    dir.clear();
    load({"patches/Straight"});
    run->launchGame();
    float laneZ = 0.0f;
    if (sideLane) {
      keys.pending = {Key::D};
      for (int i = 0; i < 20; ++i) frame();
      laneZ = runner().z > 0.0f ? 15.0f : -15.0f;
    }
    const engine::Template* t = engine->scene().loadTemplate(resource);
    EXPECT_NE(t, nullptr);
    if (!t) return false;
    const float obstacleX = 450.0f;
    engine->scene().instantiate(*t, {obstacleX, 0.0f, laneZ}, engine::Quat{});

    // Distances ahead of the runner at which each action starts.
    bool acted = action == Action::None;
    for (int step = 0; step < 1000 && runner().x < obstacleX + 40.0f; ++step) {
      const float ahead = obstacleX - runner().x;
      if (!acted) {
        if (action == Action::Jump && ahead <= 75.0f) keys.pending = {Key::W};
        if (action == Action::Duck && ahead <= 45.0f) keys.pending = {Key::S};
        if (action == Action::Dodge && ahead <= 100.0f)
          keys.pending = {player->lanes.iLanePosition > 0 ? Key::A : Key::D};
        acted = !keys.pending.empty();
      }
      frame();
      if (contacts() > 0) return false;
    }
    EXPECT_GE(runner().x, obstacleX + 40.0f) << "the runner did not get past";
    return contacts() == 0 && run->getCurrentEnergy() == 100;
  }
};

TEST_F(Meeting, EachObstacleIsPassedTheWayItLooksAndOnlyThatWay) {
  struct Case {
    const char* resource;
    bool singleLane;
    bool byJump;
    bool byDuck;
  };
  const Case cases[] = {
      // No kind is passed by a lane change alone: a row can fill all three lanes, and any
      // kind can stand over a pit, which only a jump crosses.
      {"obstacles/Barricade", true, true, false}, {"obstacles/CrateStack", true, true, false},
      {"obstacles/LowFence", true, true, false},  {"obstacles/OverheadSign", true, true, true},
      {"obstacles/LowWall", false, true, false},  {"obstacles/OverheadBeam", false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.resource);
    EXPECT_FALSE(passes(c.resource, false, Action::None)) << "running straight on";
    EXPECT_EQ(passes(c.resource, false, Action::Jump), c.byJump) << "jumping";
    EXPECT_EQ(passes(c.resource, false, Action::Duck), c.byDuck) << "ducking";
    EXPECT_EQ(passes(c.resource, false, Action::Dodge), c.singleLane) << "changing lanes";
    if (c.singleLane) {
      // In a side lane the element stands at 15 and the runner at 16: still in his way.
      EXPECT_FALSE(passes(c.resource, true, Action::None)) << "side lane, straight on";
      EXPECT_TRUE(passes(c.resource, true, Action::Dodge)) << "side lane, changing lanes";
    }
  }
}

TEST_F(Meeting, ObstaclesStandOnLayerTenAndSingleLaneOnesStayWithinTwelveAcross) {
  load({"patches/Straight"});
  for (const std::string name :
       {"Barricade", "CrateStack", "LowFence", "OverheadSign", "LowWall", "OverheadBeam"}) {
    SCOPED_TRACE(name);
    const engine::Template* t = engine->scene().loadTemplate("obstacles/" + name);
    ASSERT_NE(t, nullptr);
    const auto* script = t->getComponent<game::ObstacleScript>();
    ASSERT_NE(script, nullptr);
    engine::SceneNode& copy = engine->scene().instantiate(*t, {0, 0, 0}, engine::Quat{});
    int colliders = 0;
    std::vector<engine::SceneNode*> todo{&copy};
    while (!todo.empty()) {
      engine::SceneNode* n = todo.back();
      todo.pop_back();
      for (size_t i = 0; i < n->childCount(); ++i) todo.push_back(n->childAt(i));
      auto* box = n->getComponent<engine::BoxCollider>();
      if (!box) continue;
      ++colliders;
      EXPECT_EQ(n->layer(), 10);
      if (script->obstacleAreaType == game::ElementType::SingleLaneObstacle) {
        EXPECT_LE(box->size.z * n->localScale().z, 12.0f);
      }
    }
    EXPECT_GT(colliders, 0);
    engine->scene().destroy(copy);
  }
}

// The shipped coin spins by its clip; copies in the pool each start at their own place in it,
// and stay apart as they play on.
TEST_F(Meeting, PooledCoinsSpinOutOfStep) {
  load({"patches/Straight"});
  const game::Element* coins = nullptr;
  for (const game::Element& e : generator->elements)
    if (e.elementType == game::ElementType::Currency) coins = &e;
  ASSERT_NE(coins, nullptr);
  ASSERT_GE(coins->tPrefabHandle.size(), 8u);
  for (int framesOn : {0, 17}) {
    for (int i = 0; i < framesOn; ++i) frame();
    std::vector<float> places;
    for (const engine::SceneNode* copy : coins->tPrefabHandle) {
      const auto* animator = copy->getComponentInChildren<engine::Animator>();
      ASSERT_NE(animator, nullptr);
      places.push_back(animator->normalizedTime());
    }
    std::sort(places.begin(), places.end());
    for (size_t i = 1; i < places.size(); ++i)
      EXPECT_GT(places[i] - places[i - 1], 1e-3f) << framesOn << " frames on, copy " << i;
  }
}

}  // namespace
