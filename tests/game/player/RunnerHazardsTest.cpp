// The runner's hazard rules on their own: the death scene's stages over game time (its start
// kept in whole seconds), the forward speed of a pit fall, and which falls count as a pit.
#include <gtest/gtest.h>

#include "game/player/RunnerHazards.h"

namespace player_test {
namespace {

using game::DeathStage;

TEST(RunnerHazards, TheDeathSceneLastsItsLengthFromTheWholeSecondItBegan) {
  struct Case {
    float now;
    DeathStage stage;
  };
  // Begun at 12.7 s, kept as 12: over once 3 s have passed since 12, not since 12.7.
  const Case cases[] = {{12.7f, DeathStage::Began},
                        {12.8f, DeathStage::Playing},
                        {14.99f, DeathStage::Playing},
                        {15.0f, DeathStage::Over},
                        {20.0f, DeathStage::Over}};
  game::RunnerHazards h;
  for (const Case& c : cases) EXPECT_EQ(h.advanceDeath(c.now), c.stage) << "at " << c.now;
  EXPECT_EQ(h.iDeathAnimStartTime, 12);
}

TEST(RunnerHazards, ADeathSceneBegunInTheFirstSecondBeginsAgain) {
  game::RunnerHazards h;
  EXPECT_EQ(h.advanceDeath(0.5f), DeathStage::Began);
  EXPECT_EQ(h.advanceDeath(0.9f), DeathStage::Began);
  EXPECT_EQ(h.advanceDeath(1.2f), DeathStage::Began);
  EXPECT_EQ(h.advanceDeath(1.3f), DeathStage::Playing);
}

TEST(RunnerHazards, APitFallEasesTheForwardSpeedDownOrStopsItPastThePit) {
  game::RunnerHazards h;
  h.fPitFallLerpValue = 10.0f;  // the fall began at 10 s
  h.fPitFallForwardSpeed = 4.0f;
  h.fPitPositionX = 0.0f;
  struct Case {
    float x, now, speed;
  };
  const Case cases[] = {
      {-5.0f, 10.0f, 4.0f},                           // at the fall's start
      {-5.0f, 10.1f, 4.0f + (0.01f - 4.0f) * 0.35f},  // 0.1 s in: 35 % of the way
      {-5.0f, 10.5f, 0.01f},                          // eased down, and held there
      {-5.0f, 30.0f, 0.01f},
      {0.0f, 10.1f, 4.0f + (0.01f - 4.0f) * 0.35f},  // at the pit's x still eases
      {0.5f, 10.0f, 0.0f},                           // past it: no speed at all
  };
  for (const Case& c : cases)
    EXPECT_NEAR(h.pitForwardSpeed(c.x, c.now), c.speed, 1e-5f) << "case " << (&c - cases);
}

TEST(RunnerHazards, OnlyADescentFarBelowTheLastGroundWithNothingUnderIsAPit) {
  struct Case {
    bool ground, falling;
    float velocity, height;
    bool lost;
  };
  // The last ground stood on lies at 0; the bound is 20 below it.
  const Case cases[] = {
      {false, false, -50.0f, -20.5f, true},
      {false, false, -50.0f, -20.0f, false},  // at the bound is not past it
      {false, false, 10.0f, -30.0f, false},   // still rising
      {false, false, 0.0f, -30.0f, false},
      {true, false, -50.0f, -30.0f, false},  // ground below
      {false, true, -50.0f, -30.0f, false},  // already falling into a pit
  };
  for (const Case& c : cases)
    EXPECT_EQ(game::RunnerHazards::isLostFall(c.ground, c.falling, c.velocity, c.height, 0.0f),
              c.lost)
        << "case " << (&c - cases);
}

}  // namespace
}  // namespace player_test
