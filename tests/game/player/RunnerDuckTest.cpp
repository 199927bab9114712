// The runner's duck on its own: it ends only once the slide is over and its shortest time has
// passed, and it halves both sensors from their own full sizes.
#include <gtest/gtest.h>

#include "game/player/RunnerDuck.h"

namespace player_test {
namespace {

TEST(RunnerDuck, EndsOnlyWithTheSlideOverAndTheShortestTimePassed) {
  struct Case {
    bool ducking, timeOver, sliding, stands;
  };
  const Case cases[] = {
      {true, true, false, true},   {true, true, true, false},    {true, false, false, false},
      {false, true, false, false}, {false, false, false, false},
  };
  for (const Case& c : cases) {
    game::RunnerDuck d;
    d.bInDuck = c.ducking;
    d.fduck = c.timeOver;
    EXPECT_EQ(d.readyToStand(c.sliding), c.stands) << "case " << (&c - cases);
  }
}

TEST(RunnerDuck, ABeginRestartsTheShortestTimeAndHalvesEachSensorFromItsOwnSize) {
  game::RunnerDuck d;
  d.keepScales({2, 4, 6}, {1, 3, 5});
  d.finishduck();
  d.begin();
  EXPECT_FALSE(d.readyToStand(false));
  d.finishduck();
  EXPECT_TRUE(d.readyToStand(false));
  EXPECT_EQ(d.frontScale(true), (engine::Vec3{1, 2, 3}));
  EXPECT_EQ(d.sidesScale(true), (engine::Vec3{0.5f, 1.5f, 2.5f}));
  EXPECT_EQ(d.frontScale(false), (engine::Vec3{2, 4, 6}));
  EXPECT_EQ(d.sidesScale(false), (engine::Vec3{1, 3, 5}));
}

}  // namespace
}  // namespace player_test
