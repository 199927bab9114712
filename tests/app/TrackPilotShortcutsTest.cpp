// The autoplay pilot spares itself work by reading runs off the ones it already made (a duck's
// or a lane change's steps off the baseline's, a first action's run shared by the second
// actions tried after it, a baseline's steps off the last baseline's) and by leaving out
// candidates that cannot win. Every run a shortcut answers must end where stepping it in full
// ends, and a pilot that takes no shortcut, watching the same game frame by frame, must answer
// exactly the same every frame.
#include <gtest/gtest.h>

#include "app/AutoplayBot.h"
#include "app/TrackPilot.h"
#include "game/run/InGameScript.h"
#include "support/GameHarness.h"

namespace {

// The bot plays; after each of its polls two more pilots look at the game and answer.
class TwoPilots : public engine::InputDevice {
 public:
  explicit TwoPilots(app::AutoplayBot& bot) : bot_(bot) {
    quick.checkShortcuts(true);
    full.setShortcuts(false);
  }
  void poll(engine::Engine& e) override {
    bot_.poll(e);
    const app::PilotAction a = quick.think(e, 1);
    const app::PilotAction b = full.think(e, 1);
    if (a != b || quick.coinLane() != full.coinLane()) {
      if (disagreements++ == 0)
        firstDisagreement = "frame " + std::to_string(e.clock().frameCount()) + ": " +
                            app::pilotActionName(a) + " against " + app::pilotActionName(b);
    }
  }
  app::TrackPilot quick, full;
  int disagreements = 0;
  std::string firstDisagreement;

 private:
  app::AutoplayBot& bot_;
};

struct TrackPilotShortcuts : testing_support::GameHarness {};

TEST_F(TrackPilotShortcuts, AnswerAsAPilotThatStepsEveryRunInFull) {
  // Seed 3 meets overhead obstacles closer together than a duck lasts about a minute in.
  for (const uint32_t seed : {3u, 11u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    engine::Random::setSeedOverride(seed);
    engine.reset();
    app::AutoplayBot bot(&input);
    TwoPilots pilots(bot);
    startGame();
    engine->setInputDevice(&pilots);
    auto* run = scene().find("Player")->getComponent<game::InGameScript>();
    ASSERT_TRUE(runUntil([&] { return !run->isGamePaused(); }, 2)) << "the bot's tap";
    runUntil([&] { return run->isEnergyZero(); }, 70);

    const app::TrackPilot::Counters& quick = pilots.quick.counters();
    const app::TrackPilot::Counters& full = pilots.full.counters();
    EXPECT_GT(quick.shortcutsChecked, 1000u);
    EXPECT_EQ(quick.shortcutMisses, 0u) << "of " << quick.shortcutsChecked << " checked";
    EXPECT_EQ(pilots.disagreements, 0) << pilots.firstDisagreement;
    EXPECT_EQ(quick.actions, full.actions);
    EXPECT_GT(quick.searches, 10u) << "too few hazards to tell";
    EXPECT_GT(full.rollouts, quick.rollouts) << "candidates that cannot win were tried";
    EXPECT_GT(quick.baselinesCarried, 100u) << "too few baselines went on from the last";
    EXPECT_EQ(full.baselinesCarried, 0u);
  }
}

}  // namespace
