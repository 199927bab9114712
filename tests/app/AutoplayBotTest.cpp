// The autoplay bot on the real game scene, headless: it starts runs from the main menu by a
// tap and gets through the start patch whatever the seed; what it records replays without it
// to the same run; the player's own input takes over; and a run nobody steers is soon lost.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <vector>

#include "app/AutoplayBot.h"
#include "app/RunSummary.h"
#include "engine/input/ScriptedInput.h"
#include "game/player/ControllerScript.h"
#include "game/run/InGameScript.h"
#include "game/track/CheckPointsMain.h"
#include "support/GameHarness.h"

namespace {

// What the runner did, step by step: his position and mileage, bit for bit.
class StepTrace : public engine::EngineSystem {
 public:
  void afterPhysicsStep(engine::Engine& e) override {
    engine::SceneNode* p = e.scene().find("Player");
    if (!p) return;
    const engine::Vec3 pos = p->position();
    values.push_back(pos.x);
    values.push_back(pos.y);
    values.push_back(pos.z);
    values.push_back(p->getComponent<game::ControllerScript>()->getCurrentMileage());
  }
  std::vector<float> values;
};

struct AutoplayBotTest : testing_support::GameHarness {
  std::unique_ptr<app::AutoplayBot> bot;

  void startWithBot(app::AutoplayBot::Settings settings = {}) {
    engine.reset();
    bot = std::make_unique<app::AutoplayBot>(&input, settings);
    startGame();
    engine->setInputDevice(bot.get());
  }
  void startWith(engine::InputDevice& device) {
    engine.reset();
    startGame();
    engine->setInputDevice(&device);
  }
  game::InGameScript* run() { return scene().find("Player")->getComponent<game::InGameScript>(); }
  game::ControllerScript* runner() {
    return scene().find("Player")->getComponent<game::ControllerScript>();
  }
  // Patches left behind.
  int patchesPassed() {
    return scene().find("Player")->getComponent<game::CheckPointsMain>()->PatchNumber - 1;
  }
};

// Even seeds play with strokes, odd ones with keys.
TEST_F(AutoplayBotTest, GetsThroughTheStartPatchWithEverySeed) {
  for (uint32_t seed = 1; seed <= 20; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    engine::Random::setSeedOverride(seed);
    app::AutoplayBot::Settings settings;
    settings.style =
        seed % 2 == 0 ? app::AutoplayBot::Style::Swipes : app::AutoplayBot::Style::Keys;
    startWithBot(settings);
    ASSERT_TRUE(runUntil([&] { return !run()->isGamePaused(); }, 2)) << "the bot's tap";
    const bool passed = runUntil([&] { return patchesPassed() >= 1 || run()->isEnergyZero(); }, 60);
    EXPECT_TRUE(passed && !run()->isEnergyZero())
        << app::readRunSummary(*engine).ended << " at mileage " << runner()->getCurrentMileage();
    EXPECT_GT(bot->pilotCounters().actions, 0u);
  }
}

// Seeds whose tracks once beat the bot, each up to a little past where it was lost: overhead
// obstacles closer together than a duck lasts, got through by asking for the next duck during
// the first (which the game keeps) and leaving room for the steps at full size in between.
TEST_F(AutoplayBotTest, GetsThroughStretchesThatOnceBeatIt) {
  struct Stretch {
    uint32_t seed;
    double seconds;  // of running
  };
  for (const Stretch& s : {Stretch{3, 65}, Stretch{79, 690}}) {
    SCOPED_TRACE("seed " + std::to_string(s.seed));
    engine::Random::setSeedOverride(s.seed);
    startWithBot();
    ASSERT_TRUE(runUntil([&] { return !run()->isGamePaused(); }, 2)) << "the bot's tap";
    runUntil([&] { return run()->isEnergyZero(); }, s.seconds);
    EXPECT_FALSE(run()->isEnergyZero())
        << app::readRunSummary(*engine).ended << " at mileage " << runner()->getCurrentMileage();
  }
}

TEST_F(AutoplayBotTest, ARecordedRunReplaysWithoutTheBotToTheSameSteps) {
  std::ostringstream script;
  engine::InputRecorder recorder(script);
  StepTrace played;
  startWithBot();
  engine->input().setListener(&recorder);
  engine->addSystem(&played);
  frames(60 * 40);
  const uint64_t botEvents = bot->eventsDelivered();
  ASSERT_GT(botEvents, 4u);  // the tap and some actions
  engine->removeSystem(&played);
  engine.reset();

  std::istringstream in(script.str());
  engine::ScriptedInput replay(engine::parseInputScript(in, "recorded"));
  engine::Random::setSeedOverride(7);  // the generator afresh, as in a new process
  StepTrace replayed;
  startWith(replay);
  engine->addSystem(&replayed);
  frames(60 * 40);
  engine->removeSystem(&replayed);

  ASSERT_EQ(played.values.size(), replayed.values.size());
  ASSERT_GT(played.values.size(), 1500u);
  EXPECT_EQ(0, std::memcmp(played.values.data(), replayed.values.data(),
                           played.values.size() * sizeof(float)));
}

TEST_F(AutoplayBotTest, ThePlayersInputTakesOverForAWhile) {
  app::AutoplayBot::Settings settings;
  settings.takeoverSeconds = 3;
  startWithBot(settings);
  ASSERT_TRUE(runUntil([&] { return !run()->isGamePaused(); }, 2));
  frames(30);
  ASSERT_EQ(runner()->lanes.iLanePosition, 0);
  key(engine::Key::D);  // the player moves right
  frames(2);
  EXPECT_TRUE(bot->playerInControl());
  EXPECT_EQ(runner()->lanes.iLanePosition, 1);
  const uint64_t quiet = bot->eventsDelivered();
  frames(60 * 2);
  EXPECT_EQ(bot->eventsDelivered(), quiet);  // nothing of the bot's own while he plays
  EXPECT_TRUE(bot->playerInControl());
  ASSERT_TRUE(runUntil([&] { return !bot->playerInControl(); }, 2));
  // The bot plays again: with nothing ahead it brings him back to the middle lane.
  EXPECT_TRUE(runUntil([&] { return runner()->lanes.iLanePosition != 1; }, 20));
  EXPECT_GT(bot->eventsDelivered(), quiet);
}

TEST_F(AutoplayBotTest, ARunNobodySteersIsLostWithinItsFirstPatches) {
  for (uint32_t seed : {3u, 11u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    engine::Random::setSeedOverride(seed);
    engine::SettingsStore::global().setInt("Replay", 1);
    engine.reset();
    startGame();
    ASSERT_TRUE(runUntil([&] { return run()->isEnergyZero(); }, 200));
    const app::RunSummary lost = app::readRunSummary(*engine);
    EXPECT_TRUE(lost.ended == "crash" || lost.ended == "pit") << lost.ended;
    EXPECT_LE(patchesPassed(), 3);
  }
}

}  // namespace
