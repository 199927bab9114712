// The HUD's score feed: truncated mileage gains of windows of 0.1 s or more, added at the end
// of frames, nothing while paused; and the two texts.
#include <gtest/gtest.h>

#include "engine/render/TextLabel.h"
#include "game/chase/CameraController.h"
#include "game/pickups/PowerupsMainController.h"
#include "game/player/ControllerScript.h"
#include "game/presentation/HUDController.h"
#include "game/run/InGameScript.h"
#include "support/EngineFixture.h"
#include "support/GameStandIns.h"

namespace {

// Replaces the runner's own fixed step, so the mileage moves only by perStep or when a test writes
// it. It stands still during a pause.
struct Miles : game::ControllerScript {
  ENGINE_COMPONENT_INLINE(Miles)
 public:
  // Mileage added per fixed step; at 0 the value a test sets stays put.
  float perStep = 0;
  void fixedUpdate() override {
    if (!getComponent<game::InGameScript>()->isGamePaused()) progress.fCurrentMileage += perStep;
  }
};

// The empty overrides keep the base class's start and fixed step from running, so the currency
// count is whatever a test writes.
struct Coins : game::PowerupsMainController {
  ENGINE_COMPONENT_INLINE(Coins)
 public:
  void start() override {}
  void fixedUpdate() override {}
};

struct Hud : testing_support::EngineFixture {
  Miles* miles = nullptr;
  Coins* coins = nullptr;
  game::InGameScript* run = nullptr;
  game::HUDController* hud = nullptr;

  void SetUp() override {
    EngineFixture::SetUp();
    auto& player = scene().createNode("Player");
    miles = &player.addComponent<Miles>();
    coins = &player.addComponent<Coins>();
    scene().createNode("MenuGroup").addComponent<testing_support::QuietMenus>();
    scene().createNode("SoundManager").addComponent<testing_support::QuietSound>();
    scene().createNode("Main Camera").addComponent<game::CameraController>();
    auto& hudRoot = scene().createNode("HUDMainGroup");
    auto& group = scene().createNode("HUDGroup", &hudRoot);
    // Both groups must exist before the texts and backgrounds below are created under them.
    for (const char* g : {"HUDCurrencyGroup", "HUDScoreGroup"}) scene().createNode(g, &group);
    scene()
        .createNode("HUD_Currency_Text", group.child("HUDCurrencyGroup"))
        .addComponent<engine::TextLabel>();
    // Three different scale values let the depth test tell which of them were changed.
    scene().createNode("HUD_Currency_BG", group.child("HUDCurrencyGroup")).setLocalScale({2, 3, 4});
    scene()
        .createNode("HUD_Score_Text", group.child("HUDScoreGroup"))
        .addComponent<engine::TextLabel>();
    scene().createNode("HUD_Score_BG", group.child("HUDScoreGroup"));
    run = &player.addComponent<game::InGameScript>();
    hud = &player.addComponent<game::HUDController>();
    // One frame runs before the launch, so the frame counts in the tests come on top of it.
    frames(1);
    run->launchGame();
  }
  // Both names must match nodes built in SetUp, because the lookup result is used directly.
  std::string text(const char* group, const char* name) {
    return scene()
        .findPath(std::string("HUDMainGroup/HUDGroup/") + group + "/" + name)
        ->getComponent<engine::TextLabel>()
        ->text();
  }
};

TEST_F(Hud, StartSetsTheBackgroundDepthOnly) {
  EXPECT_EQ(
      scene().findPath("HUDMainGroup/HUDGroup/HUDCurrencyGroup/HUD_Currency_BG")->localScale(),
      (engine::Vec3{2, 3, 0.45f}));
}

TEST_F(Hud, TheFirstUpdateOnlySamplesAndTheNextAddsTheTruncatedGain) {
  miles->progress.fCurrentMileage = 7.9f;
  frames(2);  // first update: samples 7.9 and stamps the time
  EXPECT_EQ(run->getLevelScore(), 0);
  // With perStep at 0 the mileage never moves again, so the 7 expected below is the whole 7.9 cut
  // to an integer. Running to 0.2 s leaves time for a 0.1 s window to close.
  miles->progress.fCurrentMileage = 7.9f;
  while (engine->clock().time() < 0.2f) frames(1);
  EXPECT_EQ(run->getLevelScore(), 7);
  EXPECT_EQ(text("HUDScoreGroup", "HUD_Score_Text"), "7");
}

TEST_F(Hud, GainsBelowOneUnitAWindowNeverReachTheScore) {
  // A window lasts 0.1 s or a frame more: at most 7 steps of 0.12, under one unit, so
  // nothing survives the truncation.
  miles->perStep = 0.12f;
  // Ten seconds of 50 fixed steps each add about 60 to the mileage, yet each window gains at most
  // 7 x 0.12 = 0.84, which is cut to 0.
  frames(600);
  EXPECT_EQ(run->getLevelScore(), 0);
  EXPECT_EQ(text("HUDScoreGroup", "HUD_Score_Text"), "0");
}

TEST_F(Hud, ScoreFollowsMileageAndPauseAddsNothing) {
  miles->perStep = 3.0f;
  frames(300);  // five seconds
  const int before = run->getLevelScore();
  // Five seconds x 50 steps x 3 gives 750. The tolerance of 20 leaves room for a window still open
  // at the end, which holds about 5 or 6 steps, or 15 to 18 units.
  EXPECT_NEAR(before, 750, 20);
  run->pauseGame();
  // Two seconds is many windows long, so a gain left over from before the pause would show up here
  // too.
  frames(120);
  EXPECT_EQ(run->getLevelScore(), before);
  EXPECT_EQ(text("HUDScoreGroup", "HUD_Score_Text"), std::to_string(before));
}

TEST_F(Hud, TheCurrencyTextChangesAtTheNextUpdateNotAtTheCatch) {
  frames(3);
  coins->iCurrencyUnits = 1234;
  // No frame has run since the count was written, so the text still shows the old value.
  EXPECT_EQ(text("HUDCurrencyGroup", "HUD_Currency_Text"), "0");
  frames(2);
  EXPECT_EQ(text("HUDCurrencyGroup", "HUD_Currency_Text"), "1234");
}

}  // namespace
