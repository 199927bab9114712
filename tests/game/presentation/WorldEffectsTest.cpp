// The run's effects on the whole game scene, headless: they follow what happens (a landing, the
// coins, the crash) and leave the run itself exactly as it would be without them.
#include <gtest/gtest.h>

#include "app/RunSummary.h"
#include "engine/effects/ParticlePool.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/TextLabel.h"
#include "game/pickups/PowerupsMainController.h"
#include "game/player/ControllerScript.h"
#include "game/presentation/MenuScript.h"
#include "game/presentation/WorldEffects.h"
#include "game/run/InGameScript.h"
#include "support/GameHarness.h"

namespace {

struct WorldEffectsRun : testing_support::GameHarness {
  game::InGameScript* run() { return scene().find("Player")->getComponent<game::InGameScript>(); }
  game::WorldEffects* effects() {
    return scene().find("WorldEffects")->getComponent<game::WorldEffects>();
  }
  int live(const char* pool) {
    return scene()
        .findPath(std::string("WorldEffects/") + pool)
        ->getComponent<engine::ParticlePool>()
        ->live();
  }
  // From the main menu into a run with one jump, to its end; effects on or off.
  app::RunSummary playOnce(bool withEffects) {
    startGame();
    frames(2);
    effects()->setEnabled(withEffects);
    tap("MenuGroup/MainMenu/Buttons/Button_TapToPlay");
    EXPECT_TRUE(runUntil([&] { return !run()->isGamePaused(); }, 1));
    frames(30);
    key(engine::Key::Up);
    EXPECT_TRUE(runUntil([&] { return run()->isEnergyZero(); }, 300));
    return app::readRunSummary(*engine);
  }
};

TEST_F(WorldEffectsRun, FollowALandingTheCoinsAndTheCrash) {
  startGame();
  frames(2);
  tap("MenuGroup/MainMenu/Buttons/Button_TapToPlay");
  ASSERT_TRUE(runUntil([&] { return !run()->isGamePaused(); }, 1));
  EXPECT_EQ(effects()->landingsSeen(), 0);
  frames(30);
  key(engine::Key::Up);
  ASSERT_TRUE(runUntil([&] { return effects()->landingsSeen() == 1; }, 3)) << "no landing dust";
  EXPECT_GT(live("Dust"), 0);
  ASSERT_TRUE(runUntil([&] { return run()->isEnergyZero(); }, 300));
  frames(1);
  EXPECT_EQ(effects()->crashesSeen(), 1);
  EXPECT_GT(live("Debris"), 0);
  const auto* flash =
      scene().findPath("HUDMainGroup/HUDCamera/CrashFlash")->getComponent<engine::MeshRenderer>();
  EXPECT_GT(flash->alpha, 0.3f);
  frames(60);
  EXPECT_EQ(flash->alpha, 0.0f) << "the flash is short";
  // One sparkle for every frame that took coins: never more than the coins.
  const int coins = app::readRunSummary(*engine).coins;
  EXPECT_LE(effects()->coinsSeen(), coins);
  if (coins > 0) {
    EXPECT_GT(effects()->coinsSeen(), 0);
  }
}

// A taken coin reads as a coin from the camera however the coin was turned when caught: a round
// face turned to the camera, soon gone; its glints are round spots facing the camera too, and
// the "+1" stands clear beside it on screen.
TEST_F(WorldEffectsRun, ATakenCoinFacesTheCameraBesideItsPlusOneAndIsSoonGone) {
  startGame();
  frames(2);
  tap("MenuGroup/MainMenu/Buttons/Button_TapToPlay");
  ASSERT_TRUE(runUntil([&] { return !run()->isGamePaused(); }, 1));
  frames(20);
  scene().find("Player")->getComponent<game::PowerupsMainController>()->collectedPowerup(
      static_cast<int>(game::PowerUps::Currency));
  frames(3);
  ASSERT_EQ(effects()->coinsSeen(), 1);
  engine::SceneNode* cameraNode = scene().find("Main Camera");
  const engine::Vec3 towardCamera = -cameraNode->forward();
  engine::SceneNode* coin = scene().findPath("WorldEffects/TakenCoin");
  for (const char* part : {"Rim", "Face"}) {
    const auto* mesh = coin->find(part)->getComponent<engine::MeshRenderer>();
    EXPECT_TRUE(mesh->visible) << part;
    EXPECT_GT(mesh->alpha, 0.5f) << part;
  }
  EXPECT_GT(engine::Vec3::dot(coin->up(), towardCamera), 0.999f) << "the coin is seen face-on";

  engine::SceneNode* sparkles = scene().findPath("WorldEffects/Sparkles");
  int glints = 0;
  for (size_t i = 0; i < sparkles->childCount(); ++i) {
    const engine::SceneNode* p = sparkles->childAt(i);
    const auto* mesh = p->getComponent<engine::MeshRenderer>();
    if (!mesh->visible) continue;
    ++glints;
    EXPECT_EQ(mesh->shape, engine::MeshShape::Spot);
    EXPECT_GT(engine::Vec3::dot(p->up(), towardCamera), 0.999f);
  }
  EXPECT_GT(glints, 0);

  const auto* camera = cameraNode->getComponent<engine::Camera>();
  const engine::Vec3 coinOnScreen = camera->worldToScreenPoint(coin->position(), kWidth, kHeight);
  const engine::Vec3 rimOnScreen = camera->worldToScreenPoint(
      coin->position() + cameraNode->right() * (coin->localScale().x * 0.5f), kWidth, kHeight);
  const engine::Vec3 textOnScreen = camera->worldToScreenPoint(
      scene().findPath("WorldEffects/CoinText")->position(), kWidth, kHeight);
  const float coinRadius = rimOnScreen.x - coinOnScreen.x;
  EXPECT_GT(coinRadius, 0.0f);
  EXPECT_GT(textOnScreen.x - coinOnScreen.x, coinRadius * 1.5f) << "the +1 stands clear of it";
  EXPECT_NEAR(textOnScreen.y, coinOnScreen.y, coinRadius * 2.0f) << "and level with it";

  frames(21);  // 0.4 s after the take
  for (const char* part : {"Rim", "Face"})
    EXPECT_FALSE(coin->find(part)->getComponent<engine::MeshRenderer>()->visible) << part;
}

// With the magnet running a caught coin flies in to the runner by itself: the catch still
// sparkles and shows its "+1", but no second coin rises from him beside the one flying in.
TEST_F(WorldEffectsRun, ACoinThatTheMagnetPullsInIsTheOnlyCoinSeen) {
  startGame();
  frames(2);
  tap("MenuGroup/MainMenu/Buttons/Button_TapToPlay");
  ASSERT_TRUE(runUntil([&] { return !run()->isGamePaused(); }, 1));
  frames(20);
  auto* powerups = scene().find("Player")->getComponent<game::PowerupsMainController>();
  powerups->collectedPowerup(static_cast<int>(game::PowerUps::Magnetism));
  frames(2);
  ASSERT_TRUE(powerups->isPowerupActive(game::PowerUps::Magnetism));
  powerups->collectedPowerup(static_cast<int>(game::PowerUps::Currency));
  frames(3);
  ASSERT_EQ(effects()->coinsSeen(), 1);
  EXPECT_GT(live("Sparkles"), 0);
  EXPECT_TRUE(
      scene().findPath("WorldEffects/CoinText")->getComponent<engine::TextLabel>()->visible());
  for (const char* part : {"Rim", "Face"})
    EXPECT_FALSE(scene()
                     .findPath(std::string("WorldEffects/TakenCoin/") + part)
                     ->getComponent<engine::MeshRenderer>()
                     ->visible)
        << part;
}

TEST_F(WorldEffectsRun, LeaveTheRunAsItWouldBeWithoutThem) {
  const app::RunSummary with = playOnce(true);
  engine.reset();
  engine::Random::setSeedOverride(7);
  const app::RunSummary without = playOnce(false);
  EXPECT_EQ(with.ended, without.ended);
  EXPECT_EQ(with.score, without.score);
  EXPECT_EQ(with.coins, without.coins);
  EXPECT_EQ(with.distance, without.distance);
  EXPECT_EQ(with.time, without.time);
}

// Left alone, seed 3's runner walks into a pit and seed 7's into an obstacle. Behind the
// game-over menu the camera looks down on the street (the runner in a pit is far under it)
// and, on the street, from above the runner as it follows him.
struct LostRun {
  uint32_t seed;
  const char* ended;
};
struct WorldEffectsLostView : WorldEffectsRun, ::testing::WithParamInterface<LostRun> {};

TEST_P(WorldEffectsLostView, TheGameOverViewLooksDownOnTheStreet) {
  engine::Random::setSeedOverride(GetParam().seed);
  startGame();
  frames(2);
  tap("MenuGroup/MainMenu/Buttons/Button_TapToPlay");
  ASSERT_TRUE(runUntil([&] { return !run()->isGamePaused(); }, 1));
  const float street =
      scene().find("Player")->getComponent<game::ControllerScript>()->flight.fContactPointY;
  auto* menus = scene().find("MenuGroup")->getComponent<game::MenuScript>();
  ASSERT_TRUE(runUntil([&] { return menus->CurrentMenu == game::MenuIDs::GameOverMenu; }, 120))
      << "no game over";
  EXPECT_EQ(app::readRunSummary(*engine).ended, GetParam().ended);
  const float camera = scene().find("Main Camera")->position().y;
  const float runner = scene().findPath("Player/PlayerRotation/PlayerMesh")->position().y;
  EXPECT_GE(camera, street + 29.0f);
  EXPECT_GE(camera, runner + 29.0f);
}

INSTANTIATE_TEST_SUITE_P(Endings, WorldEffectsLostView,
                         ::testing::Values(LostRun{3, "pit"}, LostRun{7, "crash"}),
                         [](const auto& info) { return std::string(info.param.ended); });

}  // namespace
