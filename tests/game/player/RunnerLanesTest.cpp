// The runner's lanes on their own: a change moves one lane within the three and remembers the
// lane left, the outer lanes refuse to go further, and a stumble goes back one change only.
#include <gtest/gtest.h>

#include "game/player/RunnerLanes.h"

namespace player_test {
namespace {

TEST(RunnerLanes, ChangesStayWithinTheThreeLanesAndRememberTheLaneLeft) {
  struct Case {
    int from, last, step;
    bool moved;
    int lane, lastAfter;
  };
  const Case cases[] = {
      {0, 0, 1, true, 1, 0},   {0, 1, -1, true, -1, 0}, {1, 0, -1, true, 0, 1},
      {-1, 0, 1, true, 0, -1}, {1, 0, 1, false, 1, 0},  {-1, 0, -1, false, -1, 0},
      {0, -1, 1, true, 1, 0},
  };
  for (const Case& c : cases) {
    game::RunnerLanes l;
    l.iLanePosition = c.from;
    l.iLastLanePosition = c.last;
    EXPECT_EQ(l.changeLane(c.step), c.moved) << "case " << (&c - cases);
    EXPECT_EQ(l.iLanePosition, c.lane) << "case " << (&c - cases);
    EXPECT_EQ(l.iLastLanePosition, c.lastAfter) << "case " << (&c - cases);
  }
}

TEST(RunnerLanes, AStumbleGoesBackOneChangeAndARefusedChangeDoesNotCount) {
  game::RunnerLanes l;
  ASSERT_TRUE(l.changeLane(-1));  // 0 -> -1
  ASSERT_TRUE(l.changeLane(1));   // -1 -> 0
  ASSERT_TRUE(l.changeLane(1));   // 0 -> 1
  ASSERT_FALSE(l.changeLane(1));  // already at the right edge: the lane left stays 0
  l.stumbleBack();
  EXPECT_EQ(l.iLanePosition, 0);
  l.stumbleBack();  // a second stumble has nowhere further back to go
  EXPECT_EQ(l.iLanePosition, 0);
}

}  // namespace
}  // namespace player_test
