// The autoplay pilot spares itself work by reading runs off the ones it already made (a duck's
// or a lane change's steps off the baseline's, a first action's run shared by the second
// actions tried after it, a baseline's steps off the last baseline's) and by leaving out
// candidates that cannot win. Every run a shortcut answers must end where stepping it in full
// ends, and a pilot that takes no shortcut, watching the same game frame by frame, must answer
// and foresee exactly the same every frame, also when the track it has seen changes under a
// baseline it would carry on from.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "app/AutoplayBot.h"
#include "app/TrackPilot.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/player/ControllerScript.h"
#include "game/run/CollisionLayers.h"
#include "game/run/InGameScript.h"
#include "support/GameHarness.h"

namespace {

// The bot plays; after each of its polls two more pilots look at the game and answer, and say
// where they foresee a crash.
class TwoPilots : public engine::InputDevice {
 public:
  explicit TwoPilots(app::AutoplayBot& bot) : bot_(bot) {
    quick.checkShortcuts(true);
    full.setShortcuts(false);
  }
  void poll(engine::Engine& e) override {
    if (changeTrack) changeTrack(e);
    bot_.poll(e);
    const app::PilotAction a = quick.think(e, 1);
    const app::PilotAction b = full.think(e, 1);
    if (a != b || quick.coinLane() != full.coinLane() ||
        quick.foreseenCrash() != full.foreseenCrash()) {
      if (disagreements++ == 0)
        firstDisagreement = "frame " + std::to_string(e.clock().frameCount()) + ": " +
                            app::pilotActionName(a) + " against " + app::pilotActionName(b) +
                            ", crash foreseen at " + std::to_string(quick.foreseenCrash()) +
                            " against " + std::to_string(full.foreseenCrash());
    }
  }
  app::TrackPilot quick, full;
  // Runs before anyone looks at the game in a frame.
  std::function<void(engine::Engine&)> changeTrack;
  int disagreements = 0;
  std::string firstDisagreement;

 private:
  app::AutoplayBot& bot_;
};

struct TrackPilotShortcuts : testing_support::GameHarness {
  // The game on `seed` from its start, the bot playing and the two pilots watching.
  void startWatched(uint32_t seed) {
    engine::Random::setSeedOverride(seed);
    engine.reset();
    pilots.reset();
    bot = std::make_unique<app::AutoplayBot>(&input);
    pilots = std::make_unique<TwoPilots>(*bot);
    startGame();
    engine->setInputDevice(pilots.get());
  }
  // Plays on until the run ends, or for 70 s.
  void playToTheEnd() {
    auto* run = scene().find("Player")->getComponent<game::InGameScript>();
    ASSERT_TRUE(runUntil([&] { return !run->isGamePaused(); }, 2)) << "the bot's tap";
    runUntil([&] { return run->isEnergyZero(); }, 70);
  }
  std::unique_ptr<app::AutoplayBot> bot;
  std::unique_ptr<TwoPilots> pilots;
};

TEST_F(TrackPilotShortcuts, AnswerAsAPilotThatStepsEveryRunInFull) {
  // Seed 3 meets overhead obstacles closer together than a duck lasts about a minute in.
  for (const uint32_t seed : {3u, 11u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    startWatched(seed);
    ASSERT_NO_FATAL_FAILURE(playToTheEnd());

    const app::TrackPilot::Counters& quick = pilots->quick.counters();
    const app::TrackPilot::Counters& full = pilots->full.counters();
    EXPECT_GT(quick.shortcutsChecked, 1000u);
    EXPECT_EQ(quick.shortcutMisses, 0u) << "of " << quick.shortcutsChecked << " checked";
    EXPECT_EQ(pilots->disagreements, 0) << pilots->firstDisagreement;
    EXPECT_EQ(quick.actions, full.actions);
    EXPECT_GT(quick.searches, 10u) << "too few hazards to tell";
    EXPECT_GT(full.rollouts, quick.rollouts) << "candidates that cannot win were tried";
    EXPECT_GT(quick.baselinesCarried, 100u) << "too few baselines went on from the last";
    EXPECT_EQ(full.baselinesCarried, 0u);
  }
}

// Every other obstacle the runner heads for is taken off the track once he is close enough
// that the steps the pilot foresaw run into it. A baseline carried on from the last one would
// still crash there, a hazard that is gone; the pilot must foresee, and answer, from the
// changed track as one that works every baseline out afresh.
TEST_F(TrackPilotShortcuts, PlanFromTheTrackAsItIsWhenObstaclesGoAhead) {
  for (const uint32_t seed : {3u, 11u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    startWatched(seed);
    engine::SceneNode* runner = scene().find("PlayerFrontCollider");
    auto* cs = scene().find("Player")->getComponent<game::ControllerScript>();
    ASSERT_NE(runner, nullptr);
    const engine::SceneNode* lastSeen = nullptr;
    engine::Vec3 before = runner->position();
    int seen = 0, removed = 0;
    pilots->changeTrack = [&](engine::Engine& e) {
      // Along the way he went in the last frame.
      const engine::Vec3 at = runner->position();
      engine::Vec3 way = at - before;
      before = at;
      way.y = 0;
      if (way.magnitude() < 0.5f) return;
      way = way.normalized();
      // At the heights of the low and the overhead obstacles above the ground he runs on.
      const float ground = cs->motionState().lastGroundY;
      engine::RayHit hit;
      bool found = false;
      for (const float height : {1.5f, 10.8f}) {
        const engine::Vec3 from{at.x, ground + height, at.z};
        if ((found = e.physics()->lineCast(from + way * 20.0f, from + way * 150.0f, hit,
                                           game::layers::maskOf(game::layers::kObstacles))))
          break;
      }
      if (!found || hit.node == lastSeen) return;
      lastSeen = hit.node;
      if (seen++ % 2 == 0) return;
      hit.node->setActive(false);
      ++removed;
    };
    ASSERT_NO_FATAL_FAILURE(playToTheEnd());

    EXPECT_GE(removed, 8) << "too few obstacles taken away to tell";
    EXPECT_EQ(pilots->disagreements, 0) << pilots->firstDisagreement;
    EXPECT_EQ(pilots->quick.counters().actions, pilots->full.counters().actions);
    EXPECT_EQ(pilots->quick.counters().shortcutMisses, 0u);
    EXPECT_GT(pilots->quick.counters().baselinesCarried, 100u);
  }
}

}  // namespace
