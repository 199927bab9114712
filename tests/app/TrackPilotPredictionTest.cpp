// The autoplay pilot foresees the runner's next physics step exactly as the game then takes
// it, whatever the content's take-off speed, walk speeds and strafe speed: jumps, a dive, a
// duck and lane changes on the real game scene, one frame per physics step.
#include <gtest/gtest.h>

#include "app/TrackPilot.h"
#include "game/player/ControllerScript.h"
#include "game/run/InGameScript.h"
#include "support/GameHarness.h"

namespace {

// The runner's state right after each physics step, before the frame's input handling.
struct AfterStep : engine::EngineSystem {
  game::ControllerScript* cs = nullptr;
  game::RunnerState state;
  void afterPhysicsStep(engine::Engine&) override { state = cs->motionState(); }
};

struct TrackPilotPrediction : testing_support::GameHarness {
  game::ControllerScript* runner() {
    return scene().find("Player")->getComponent<game::ControllerScript>();
  }
};

// The pilot takes the ground as flat at the height last stood on, where the game's probe hits
// it within a few millionths: heights agree to that, everything else exactly.
void expectSameStep(const game::RunnerState& foreseen, const game::RunnerState& taken) {
  constexpr float kProbeSlack = 1e-3f;
  EXPECT_EQ(foreseen.forwardSpeed, taken.forwardSpeed);
  EXPECT_EQ(foreseen.walkSpeed, taken.walkSpeed);
  EXPECT_EQ(foreseen.strafe, taken.strafe);
  EXPECT_EQ(foreseen.lateralOffset, taken.lateralOffset);
  EXPECT_EQ(foreseen.upwardVelocity, taken.upwardVelocity);
  EXPECT_NEAR(foreseen.height, taken.height, kProbeSlack);
  EXPECT_NEAR(foreseen.lastGroundY, taken.lastGroundY, kProbeSlack);
  EXPECT_EQ(foreseen.inAir, taken.inAir);
  EXPECT_EQ(foreseen.inJump, taken.inJump);
  EXPECT_EQ(foreseen.jumpFlag, taken.jumpFlag);
  EXPECT_EQ(foreseen.dive, taken.dive);
}

TEST_F(TrackPilotPrediction, ForeseesEachStepAsTheGameTakesIt) {
  struct Rules {
    float jumpPush, startingWalkSpeed, endingWalkSpeed, strafeSpeed;
  };
  const Rules cases[] = {
      {185.0f, 150.0f, 230.0f, 5.0f},  // the shipped numbers
      {150.0f, 120.0f, 230.0f, 5.0f},  // a lower jump, a slower start
      {240.0f, 200.0f, 260.0f, 7.0f},  // a higher jump, faster everything
      {300.0f, 230.0f, 230.0f, 3.0f},  // already at the top speed, slow lane changes
  };
  // Frames (of one physics step each) at which a key goes in: a jump, a dive in its flight,
  // lane changes, a duck, another jump.
  struct Press {
    int frame;
    engine::Key key;
  };
  const Press presses[] = {{10, engine::Key::W},  {24, engine::Key::S}, {60, engine::Key::D},
                           {75, engine::Key::A},  {95, engine::Key::S}, {150, engine::Key::W},
                           {155, engine::Key::A}, {200, engine::Key::D}};
  for (const Rules& c : cases) {
    SCOPED_TRACE("jump push " + std::to_string(c.jumpPush) + ", walk speed " +
                 std::to_string(c.startingWalkSpeed));
    engine::SettingsStore::global().setInt("Replay", 1);
    engine.reset();
    startGame();
    game::ControllerScript* cs = runner();
    cs->rules.jumpPush = c.jumpPush;
    cs->rules.startingWalkSpeed = c.startingWalkSpeed;
    cs->rules.endingWalkSpeed = c.endingWalkSpeed;
    cs->rules.strafeSpeed = c.strafeSpeed;
    const double step = 0.02;  // the physics step
    auto* run = scene().find("Player")->getComponent<game::InGameScript>();
    for (int i = 0; i < 100 && run->isGamePaused(); ++i) engine->runFrame(step);
    ASSERT_FALSE(run->isGamePaused()) << "the run did not start";

    AfterStep taken;
    taken.cs = cs;
    engine->addSystem(&taken);
    app::TrackPilot pilot;
    int compared = 0;
    float highest = 0.0f;
    bool dived = false, ducked = false;
    for (int f = 0; f < 240 && !run->isEnergyZero(); ++f) {
      for (const Press& p : presses)
        if (p.frame == f) key(p.key);
      game::RunnerState foreseen;
      const bool sure = pilot.predictStep(*engine, foreseen);
      const uint64_t steps = engine->clock().stepCount();
      engine->runFrame(step);
      const bool oneStep = engine->clock().stepCount() == steps + 1;
      highest = std::max(highest, cs->flight.fCurrentHeight);
      dived = dived || cs->flight.bDiveFlag;
      ducked = ducked || cs->duck.bInDuck;
      if (!sure || !oneStep) continue;
      SCOPED_TRACE("frame " + std::to_string(f));
      expectSameStep(foreseen, taken.state);
      ++compared;
      if (::testing::Test::HasFailure()) break;
    }
    engine->removeSystem(&taken);
    if (::testing::Test::HasFailure()) return;
    // Most steps were foreseen, and the moves the presses ask for all happened.
    EXPECT_GT(compared, 200);
    EXPECT_TRUE(dived);
    EXPECT_TRUE(ducked);
    EXPECT_GT(highest, 10.0f);
    EXPECT_FALSE(run->isEnergyZero()) << "the run was lost before its end";
  }
}

}  // namespace
