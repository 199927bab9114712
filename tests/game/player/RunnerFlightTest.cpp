// The runner's flight cues on their own: the jump animation once at the start of a jump's
// flight, the landing once after a take-off, nothing for a fall that was no jump, and the
// flags that count as being in the air.
#include <gtest/gtest.h>

#include <vector>

#include "game/player/RunnerFlight.h"

namespace player_test {
namespace {

using game::FlightCue;

TEST(RunnerFlight, AJumpCuesItsAnimationOnceAndItsLandingOnce) {
  game::RunnerFlight f;
  std::vector<FlightCue> cues;
  // Take-off: in the air, jumping, the landing due.
  f.bInAir = f.bInJump = f.bExecuteLand = true;
  for (int i = 0; i < 3; ++i) cues.push_back(f.takeCue());
  // Down again.
  f.bInAir = f.bInJump = false;
  for (int i = 0; i < 2; ++i) cues.push_back(f.takeCue());
  // A second jump cues its animation again.
  f.bInAir = f.bInJump = f.bExecuteLand = true;
  cues.push_back(f.takeCue());
  EXPECT_EQ(cues,
            (std::vector<FlightCue>{FlightCue::JumpBegan, FlightCue::None, FlightCue::None,
                                    FlightCue::Landed, FlightCue::None, FlightCue::JumpBegan}));
}

TEST(RunnerFlight, AFallOffAnEdgeCuesNothing) {
  game::RunnerFlight f;
  f.bInAir = true;  // no take-off: no jump, no landing due
  EXPECT_EQ(f.takeCue(), FlightCue::None);
  f.bInAir = false;
  EXPECT_EQ(f.takeCue(), FlightCue::None);
}

TEST(RunnerFlight, AnyFlightFlagCountsAsInTheAir) {
  struct Case {
    bool inAir, jumpFlag, inJump, dive, expected;
  };
  const Case cases[] = {
      {false, false, false, false, false}, {true, false, false, false, true},
      {false, true, false, false, true},   {false, false, true, false, true},
      {false, false, false, true, true},
  };
  for (const Case& c : cases) {
    game::RunnerFlight f;
    f.bInAir = c.inAir;
    f.bJumpFlag = c.jumpFlag;
    f.bInJump = c.inJump;
    f.bDiveFlag = c.dive;
    f.bExecuteLand = true;  // a landing still to be heard is no flight
    EXPECT_EQ(f.isInAir(), c.expected) << "case " << (&c - cases);
  }
}

}  // namespace
}  // namespace player_test
