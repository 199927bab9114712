// The one-slot action queue on its own: which queued action the runner can take when, what
// stays queued, and that a later request replaces an earlier one.
#include <gtest/gtest.h>

#include "game/player/RunnerControls.h"

namespace player_test {
namespace {

using game::SwipeDirection;

TEST(RunnerControls, AQueuedJumpWaitsForTheGroundAndAQueuedDuckForTheDuckToEnd) {
  struct Case {
    SwipeDirection queued;
    bool inAir, inDuck;
    SwipeDirection taken;  // Null: still queued
  };
  const Case cases[] = {
      {SwipeDirection::Jump, false, false, SwipeDirection::Jump},
      {SwipeDirection::Jump, false, true, SwipeDirection::Jump},  // a duck does not hold a jump
      {SwipeDirection::Jump, true, false, SwipeDirection::Null},
      {SwipeDirection::Duck, false, false, SwipeDirection::Duck},
      {SwipeDirection::Duck, true, false, SwipeDirection::Duck},  // in the air too
      {SwipeDirection::Duck, false, true, SwipeDirection::Null},
      {SwipeDirection::Duck, true, true, SwipeDirection::Null},
      // Only jumps and ducks are ever carried out of the queue.
      {SwipeDirection::Left, false, false, SwipeDirection::Null},
  };
  for (const Case& c : cases) {
    game::RunnerControls q;
    q.queueAction(c.queued);
    EXPECT_EQ(q.takeQueued(c.inAir, c.inDuck), c.taken) << "case " << (&c - cases);
    EXPECT_EQ(q.bDirectionQueueFlag, c.taken == SwipeDirection::Null) << "case " << (&c - cases);
    // Taken once only.
    EXPECT_EQ(q.takeQueued(c.inAir, c.inDuck), SwipeDirection::Null) << "case " << (&c - cases);
  }
}

TEST(RunnerControls, TheLastRequestReplacesTheQueuedOneAndAnEmptyQueueGivesNothing) {
  game::RunnerControls q;
  EXPECT_EQ(q.takeQueued(false, false), SwipeDirection::Null);
  q.queueAction(SwipeDirection::Jump);
  q.queueAction(SwipeDirection::Duck);
  EXPECT_EQ(q.takeQueued(false, false), SwipeDirection::Duck);
  // A value left behind without its flag is no request.
  q.directionQueue = SwipeDirection::Jump;
  EXPECT_EQ(q.takeQueued(false, false), SwipeDirection::Null);
}

}  // namespace
}  // namespace player_test
