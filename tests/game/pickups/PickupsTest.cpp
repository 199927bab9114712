// The power-up controller (currency count, the 10-second magnet that freezes while paused, the
// HUD meter) and pickups on the track (catch thresholds, fly-in, hiding, putting away).
#include <gtest/gtest.h>

#include "engine/render/MeshRenderer.h"
#include "game/chase/CameraController.h"
#include "game/pickups/PowerupScript.h"
#include "game/pickups/PowerupsMainController.h"
#include "game/player/ControllerScript.h"
#include "game/presentation/MenuScript.h"
#include "game/presentation/SoundManager.h"
#include "game/run/InGameScript.h"
#include "support/EngineFixture.h"
#include "support/GameStandIns.h"

using game::PowerUps;

namespace {

// Stands in for the sound manager: start, update and stopAllSounds do nothing, and playSound
// counts the currency chime alone, so any other sound leaves coins unchanged.
struct CountingSound : game::SoundManager {
  ENGINE_COMPONENT_INLINE(CountingSound)
 public:
  int coins = 0;
  void start() override {}
  void update() override {}
  void playSound(game::PowerupSounds s) override {
    if (s == game::PowerupSounds::CurrencyCollection) ++coins;
  }
  void stopAllSounds() override {}
};

struct Pickups : testing_support::EngineFixture {
  game::InGameScript* run = nullptr;
  game::PowerupsMainController* pu = nullptr;
  CountingSound* sound = nullptr;
  engine::SceneNode* player = nullptr;
  engine::SceneNode* meter = nullptr;
  engine::SceneNode* bar = nullptr;

  // The base SetUp must come first, since the nodes are made in its scene. The player, menu,
  // camera, sound and HUD nodes are in place before the two controllers are added, and one frame
  // passes before launchGame, so each test begins in a launched run.
  void SetUp() override {
    EngineFixture::SetUp();
    player = &scene().createNode("Player");
    player->addComponent<game::ControllerScript>();
    scene().createNode("MenuGroup").addComponent<testing_support::QuietMenus>();
    scene().createNode("Main Camera").addComponent<game::CameraController>();
    sound = &scene().createNode("SoundManager").addComponent<CountingSound>();
    auto& hud = scene().createNode("HUDMainGroup");
    meter = &scene().createNode("HUDPUMeter", &hud);
    // Three different values make a change on one axis visible. The tests follow y from this 7 to
    // 107 after start, 90 while a magnet runs and 5000 once it is off, while x has to stay 3.
    meter->setPosition({3, 7, 9});
    bar = &scene().createNode("HUD_PU_Meter_Bar_Parent", meter);
    pu = &player->addComponent<game::PowerupsMainController>();
    run = &player->addComponent<game::InGameScript>();
    frames(1);
    run->launchGame();
  }

  // Builds a pickup with the child renderers its type needs. The children, type and position are
  // set before initPowerupScript, the call that puts a pickup into its waiting state; a test that
  // moves a pickup to place it again must repeat that call.
  game::PowerupScript& pickup(PowerUps type, engine::Vec3 at) {
    auto& n = scene().createNode(type == PowerUps::Currency ? "Coin" : "Magnet");
    for (const char* child : type == PowerUps::Currency
                                 ? std::vector<const char*>{"A_Crystal", "Shadow"}
                                 : std::vector<const char*>{"Center"})
      scene().createNode(child, &n).addComponent<engine::MeshRenderer>();
    auto& p = n.addComponent<game::PowerupScript>();
    p.powerupType = type;
    n.setPosition(at);
    p.initPowerupScript();
    return p;
  }
  // Judges visibility by one renderer per type, the crystal or the magnet's centre; the coin's
  // Shadow is not consulted. It reads the renderer's enabled flag, not the node's active state,
  // because a hidden coin keeps its node on.
  bool shown(const game::PowerupScript& p) {
    const char* name = p.powerupType == PowerUps::Currency ? "A_Crystal" : "Center";
    return p.node().child(name)->getComponent<engine::MeshRenderer>()->enabled();
  }
  // Runs frames until the clock reaches `t` seconds.
  void runUntil(float t) {
    while (engine->clock().time() < t) frames(1);
  }
};

// SetUp put the meter at y 7, so 107 shows that start raised it by 100.
TEST_F(Pickups, StartRaisesTheMeterAndSetsTheDefaults) {
  EXPECT_FLOAT_EQ(meter->position().y, 107);
  EXPECT_EQ(pu->iPowerupCount, 1);
  EXPECT_FLOAT_EQ(pu->getMagnetismRadius(), 200);
  EXPECT_FLOAT_EQ(pu->fPowerupTotalDuration[0], 10);
  EXPECT_FALSE(pu->isPowerupActive());
}

// The magnet is collected first so that the meter is already in its running position; the coin
// must then leave it there. A chime count of 1 also shows that the magnet did not play the
// currency sound.
TEST_F(Pickups, CurrencyCountsOneAndChimesOnceWithoutTouchingTheMeter) {
  pu->collectedPowerup(static_cast<int>(PowerUps::Magnetism));
  float meterY = meter->position().y;
  pu->collectedPowerup(static_cast<int>(PowerUps::Currency));
  EXPECT_EQ(pu->getCurrencyUnits(), 1);
  EXPECT_EQ(sound->coins, 1);
  EXPECT_FLOAT_EQ(meter->position().y, meterY);
}

TEST_F(Pickups, AMagnetLastsTenSecondsAndACatchOfAnotherRestartsThem) {
  const float t0 = engine->clock().time();
  pu->collectedPowerup(0);
  EXPECT_TRUE(pu->isPowerupActive());
  EXPECT_FLOAT_EQ(pu->getMagnetismRadius(), 2500);
  EXPECT_FLOAT_EQ(meter->position().y, 90);
  EXPECT_FLOAT_EQ(meter->position().x, 3);
  runUntil(t0 + 5.0f);
  // Read from the clock because runUntil stops at the first frame at or past its target, so the
  // second catch can fall slightly later than t0 + 5.
  const float t1 = engine->clock().time();
  pu->collectedPowerup(0);  // a full ten seconds again
  // The first magnet alone would have ended at t0 + 10, so being active here proves the restart.
  // About 7 of the new 10 seconds are used, which leaves the bar near (10 - 7) / 10 = 0.3.
  runUntil(t0 + 12.0f);
  EXPECT_TRUE(pu->isPowerupActive(PowerUps::Magnetism));
  EXPECT_NEAR(bar->localScale().x, (10 - (engine->clock().time() - t1)) / 10, 0.01f);
  runUntil(t1 + 9.97f);
  EXPECT_TRUE(pu->isPowerupActive());
  runUntil(t1 + 10.05f);
  EXPECT_FALSE(pu->isPowerupActive());
  EXPECT_FLOAT_EQ(pu->getMagnetismRadius(), 200);
  EXPECT_FLOAT_EQ(meter->position().y, 5000);
  EXPECT_LE(bar->localScale().x, 0.0f);
}

// The clock runs on during the pause but the magnet's time does not: 2 seconds used, 30 paused and
// 8 left put the end near t0 + 40. The checks at 39.9 and 40.2 leave room for runUntil
// overshooting by a frame.
TEST_F(Pickups, APauseFreezesTheMagnet) {
  const float t0 = engine->clock().time();
  pu->collectedPowerup(0);
  runUntil(t0 + 2);
  run->pauseGame();
  runUntil(t0 + 32);  // thirty seconds paused
  run->processClicksPauseMenu(game::PauseMenuEvents::Resume);
  runUntil(t0 + 39.9f);
  EXPECT_TRUE(pu->isPowerupActive());
  runUntil(t0 + 40.2f);
  EXPECT_FALSE(pu->isPowerupActive());
}

TEST_F(Pickups, DeactivateAllOnlyTouchesRunningPowerUpsAndBadIndicesDoNothing) {
  pu->deactivateAllPowerups();
  EXPECT_FLOAT_EQ(meter->position().y, 107);  // nothing was on: the meter stays
  pu->collectedPowerup(0);
  pu->deactivateAllPowerups();
  EXPECT_FLOAT_EQ(meter->position().y, 5000);
  EXPECT_FLOAT_EQ(pu->getMagnetismRadius(), 200);
  // Indices outside the timed power-ups have no table entry: false, nothing changes.
  EXPECT_FALSE(pu->isPowerupActive(PowerUps::Currency));
  EXPECT_FALSE(pu->isPowerupActive(static_cast<PowerUps>(-3)));
  pu->deactivatePowerup(1);
  pu->deactivatePowerup(-1);
  // An index without a power-up must neither bring the meter back from 5000 to 90 nor count as
  // currency.
  pu->collectedPowerup(7);
  EXPECT_FLOAT_EQ(meter->position().y, 5000);
  EXPECT_EQ(pu->getCurrencyUnits(), 0);
}

struct CatchCase {
  const char* label;
  PowerUps type;
  bool magnetOn;
  // Offset from the player along x in plain units; the radius it is tested against is in squared
  // units.
  float distance;
  bool caught;
};

class CatchThreshold : public Pickups, public ::testing::WithParamInterface<CatchCase> {};

// The squared distance must be strictly below the radius. Without a magnet 14 gives 196 < 200 and
// is caught, while 15 gives 225 and is not. With one, 49 gives 2401 < 2500, but 50 gives exactly
// 2500 and misses. The last case shows that a magnet pickup gains nothing from a running magnet:
// 225 would be well inside 2500.
TEST_P(CatchThreshold, IsTheSquaredDistanceAgainstTheCurrentRadius) {
  const CatchCase& c = GetParam();
  if (c.magnetOn) pu->collectedPowerup(0);
  auto& p = pickup(c.type, player->position() + engine::Vec3{c.distance, 0, 0});
  frames(2);
  EXPECT_EQ(p.PUState == 1, c.caught);
}

// The label becomes part of the test name, so it must be unique and hold only letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, CatchThreshold,
    ::testing::Values(CatchCase{"Coin14", PowerUps::Currency, false, 14, true},
                      CatchCase{"Coin15", PowerUps::Currency, false, 15, false},
                      CatchCase{"Coin49Magnet", PowerUps::Currency, true, 49, true},
                      CatchCase{"Coin50Magnet", PowerUps::Currency, true, 50, false},
                      CatchCase{"Magnet14", PowerUps::Magnetism, false, 14, true},
                      CatchCase{"Magnet15WithMagnet", PowerUps::Magnetism, true, 15, false}),
    [](const auto& info) { return std::string(info.param.label); });

// The 30 frames after the catch cover the whole flight, and a count still at 1 shows that later
// frames do not report the coin again.
TEST_F(Pickups, ACatchIsReportedOnceFliesInAndHides) {
  auto& p = pickup(PowerUps::Currency, player->position() + engine::Vec3{10, 0, 0});
  frames(1);
  EXPECT_EQ(p.PUState, 1);
  const float caughtAt = p.StartTime;
  frames(30);
  EXPECT_EQ(pu->getCurrencyUnits(), 1);
  EXPECT_LT(p.node().localScale().x, 0.02f);
  EXPECT_LT(engine::Vec3::distance(p.node().position(), player->position()), 1e-3f);
  EXPECT_FALSE(shown(p));
  EXPECT_TRUE(p.node().activeSelf());
  EXPECT_GT(engine->clock().time() - caughtAt, 0.2f);
  // Placed again: waiting, shown, full size.
  p.node().setPosition(player->position() + engine::Vec3{500, 0, 0});
  p.initPowerupScript();
  EXPECT_EQ(p.PUState, 0);
  EXPECT_TRUE(shown(p));
  EXPECT_EQ(p.node().localScale(), (engine::Vec3{1, 1, 1}));
}

// Pickups left alone for a while (caught and home, or far ahead) are pooled and placed again:
// one placed beside the runner is caught in the very next frame.
TEST_F(Pickups, APickupPlacedAgainBesideTheRunnerIsCaughtInTheNextFrame) {
  const struct {
    const char* what;
    engine::Vec3 firstPlace;
  } cases[] = {
      {"caught and home", {10, 0, 0}},
      {"far ahead", {5000, 0, 0}},
  };
  for (const auto& c : cases) {
    auto& p = pickup(PowerUps::Currency, player->position() + c.firstPlace);
    frames(30);
    // Taken after the 30 frames, so the first case's own catch is already included and only the
    // second placing can add one.
    const int units = pu->getCurrencyUnits();
    p.node().setPosition(player->position() + engine::Vec3{10, 0, 0});
    p.initPowerupScript();
    frames(1);
    EXPECT_EQ(p.PUState, 1) << c.what;
    EXPECT_EQ(pu->getCurrencyUnits(), units + 1) << c.what;
    // Removes the coin so that it cannot add to the next case's count; p must not be used after
    // this.
    scene().destroy(p.node());
  }
}

// At 40 units the squared distance is 1600, above 200 and below 2500, so only the running magnet
// makes this catch possible. The flight ends at an offset of {2, 5, 0} from the player with scale
// 0.1, unlike the plain catch, which ends on the player at nearly zero scale.
TEST_F(Pickups, WithTheMagnetCoinsFlyAboveTheRunnerAndHideBeforeArriving) {
  pu->collectedPowerup(0);
  auto& p = pickup(PowerUps::Currency, player->position() + engine::Vec3{40, 0, 0});
  frames(1);
  ASSERT_EQ(p.PUState, 1);
  frames(14);  // about 0.25 s: hidden, still on its way
  EXPECT_FALSE(shown(p));
  frames(40);
  EXPECT_LT(engine::Vec3::distance(p.node().position(), player->position() + engine::Vec3{2, 5, 0}),
            1e-3f);
  EXPECT_NEAR(p.node().localScale().x, 0.1f, 1e-4f);
}

// One unit away is far inside the catch radius, so only the pause can keep the state at 0.
TEST_F(Pickups, PausedPickupsNeitherCatchNorMove) {
  run->pauseGame();
  auto& p = pickup(PowerUps::Currency, player->position() + engine::Vec3{1, 0, 0});
  frames(10);
  EXPECT_EQ(p.PUState, 0);
}

// At 150 units nothing is caught (22500 squared), yet one frame is enough to mark the coin as
// having been near; at 250 the mark is not set.
TEST_F(Pickups, OnlyPickupsThatWereNearArePutAwayOnceFar) {
  auto& coin = pickup(PowerUps::Currency, player->position() + engine::Vec3{150, 0, 0});
  auto& magnet = pickup(PowerUps::Magnetism, player->position() + engine::Vec3{0, 0, 150});
  auto& never = pickup(PowerUps::Magnetism, player->position() + engine::Vec3{0, 0, -250});
  frames(1);
  EXPECT_TRUE(coin.bDestroyWhenFarFlag);
  // The player is now 550 from the coin, about 427 from the first magnet and about 472 from the
  // other. The unmarked magnet is farther away than the marked one and still stays on, so the mark
  // decides and not distance alone.
  player->setPosition(player->position() + engine::Vec3{-400, 0, 0});
  frames(1);
  EXPECT_FALSE(shown(coin));  // a coin hides, its node stays on
  EXPECT_TRUE(coin.node().activeSelf());
  EXPECT_FALSE(magnet.node().activeSelf());  // other kinds switch their node off
  EXPECT_TRUE(never.node().activeSelf());
  EXPECT_FALSE(never.bDestroyWhenFarFlag);
}

}  // namespace
