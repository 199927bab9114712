// Forty seconds of the game scene, headless, with the runner kept in the middle lane and
// passing through obstacles (his sensors are told not to touch them): every new patch is
// filled in the frame it appears, the coins he meets are counted once each and shown on the
// HUD, and a magnet placed in his way runs for ten seconds, in which coins beside him come in.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "engine/render/TextLabel.h"
#include "game/pickups/PowerupScript.h"
#include "game/track/ElementsGameScene.h"

namespace {

using engine::Vec3;

struct ElementsRun : elements_test::GameScene {};

TEST_F(ElementsRun, PatchesFilledCoinsCountedAndATenSecondMagnetAlongTheMiddleLane) {
  // Patches without pits, which an unsteered runner could not cross.
  engine::Random::setSeed(11);
  engine::LocalClock::setSource([] { return engine::LocalTime{9, 41, 17}; });
  load({"patches/Straight", "patches/SCurveLeft", "patches/SCurveRight", "patches/BridgeLayer12"});
  physics.setLayersCollide(2, 10, false);
  run->launchGame();

  const int obstacles = generator->iObstacleCount;
  const int magnetEntry = obstacles;
  const int coinEntry = obstacles + generator->iPowerupCount;
  ASSERT_EQ(generator->elements[coinEntry].elementType, game::ElementType::Currency);
  std::map<game::PowerupScript*, int> lastState;
  for (engine::SceneNode* n : generator->elements[coinEntry].tPrefabHandle)
    lastState[n->getComponent<game::PowerupScript>()] = 0;

  int caught = 0;
  int caughtBesideDuringMagnet = 0;
  int patchChanges = 0;
  int patchNumber = path->PatchNumber;
  float magnetStart = -1.0f;
  bool magnetPlaced = false;
  bool wasActive = false;
  float magnetEnd = -1.0f;
  engine::SceneNode* meter = engine->scene().findPath("HUDMainGroup/HUDPUMeter");

  for (int f = 0; f < 40 * 50; ++f) {
    const int fillsBefore = generator->iLastPowerupGenerated;
    frame();
    const float now = engine->clock().time();

    if (path->PatchNumber != patchNumber) {
      // The sequencer asked in the physics step; the fill ran in the same frame's update.
      patchNumber = path->PatchNumber;
      ++patchChanges;
      // One fill more, unless it was the forced one, which starts the count again.
      const int fills = generator->iLastPowerupGenerated;
      EXPECT_TRUE(fills == fillsBefore + 1 || fills == 0) << fillsBefore << " " << fills;
      EXPECT_FALSE(generator->bGenerateElements);
      // The new next patch, 3000 on from the current one, is filled from its start.
      const float from = 3000.0f * static_cast<float>(patchNumber);
      int onNext = 0;
      for (const auto& e : generator->elements)
        for (engine::SceneNode* n : e.tPrefabHandle)
          if (n->position().x >= from - 1.0f && n->position().x < from + 3300.0f) ++onNext;
      EXPECT_GT(onNext, 20) << "patch " << patchNumber;
    }

    for (auto& [pickup, state] : lastState) {
      if (state == 0 && pickup->PUState == 1) {
        ++caught;
        const Vec3 d = pickup->node().position() - runner();
        if (magnetStart >= 0.0f && magnetEnd < 0.0f && std::abs(d.z) > 10.0f)
          ++caughtBesideDuringMagnet;
      }
      state = pickup->PUState;
    }

    // Once the run has settled, a magnet goes on the path 80 ahead of the runner.
    if (!magnetPlaced && now >= 12.0f) {
      magnetPlaced = true;
      ASSERT_FALSE(powerups->isPowerupActive());
      engine::SceneNode* magnet = generator->elements[magnetEntry].tPrefabHandle.back();
      const float ahead =
          (player->progress.fCurrentDistanceOnPath + 80.0f) / game::CheckPointsMain::fPathLength;
      const Vec3 at = path->getCurrentWSPointBasedOnPercent(ahead);
      magnet->setActive(true);
      magnet->setPosition({at.x, runner().y - 0.6f, at.z});
      magnet->getComponent<game::PowerupScript>()->initPowerupScript();
    }
    const bool active = powerups->isPowerupActive();
    if (active && !wasActive) {
      magnetStart = now;
      EXPECT_FLOAT_EQ(powerups->getMagnetismRadius(), 2500.0f);
      EXPECT_FLOAT_EQ(meter->position().y, 90.0f);
    }
    if (!active && wasActive) magnetEnd = now;
    wasActive = active;
  }

  EXPECT_GE(patchChanges, 2);
  EXPECT_EQ(run->getCurrentEnergy(), 100) << "the runner passed through everything";
  EXPECT_GT(caught, 10);
  EXPECT_EQ(powerups->getCurrencyUnits(), caught) << "each caught coin counted once";
  const auto* text = engine->scene()
                         .findPath("HUDMainGroup/HUDGroup/HUDCurrencyGroup/HUD_Currency_Text")
                         ->getComponent<engine::TextLabel>();
  EXPECT_EQ(text->text(), std::to_string(caught));

  ASSERT_GE(magnetStart, 12.0f) << "the runner caught the magnet";
  ASSERT_GT(magnetEnd, 0.0f);
  EXPECT_NEAR(magnetEnd - magnetStart, 10.0f, 0.03f);
  EXPECT_FLOAT_EQ(powerups->getMagnetismRadius(), 200.0f);
  EXPECT_FLOAT_EQ(meter->position().y, 5000.0f);
  EXPECT_GT(caughtBesideDuringMagnet, 0) << "coins in the side lanes came in while it ran";
}

}  // namespace
