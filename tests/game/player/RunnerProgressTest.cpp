// The runner's progress on its own: the direction across the path points to his left whatever
// the heading (lane 1, on his right, lies at a negative offset along it), and the mileage
// counts the patches behind.
#include <gtest/gtest.h>

#include <cmath>

#include "game/player/RunnerProgress.h"

namespace player_test {
namespace {

TEST(RunnerProgress, AcrossThePathIsAUnitVectorToTheRunnersLeft) {
  struct Case {
    engine::Vec3 direction;  // the path's, not always of unit length
    engine::Vec2 left;
  };
  // y up, +z forward, left-handed: heading +x, the left is +z.
  const Case cases[] = {
      {{1, 0, 0}, {0, 1}},
      {{3, 0, 0}, {0, 1}},
      {{0, 0, 1}, {-1, 0}},
      {{0.7071068f, 0, -0.7071068f}, {0.7071068f, 0.7071068f}},
  };
  for (const Case& c : cases) {
    game::RunnerProgress p;
    p.CurrentDirection = c.direction;
    const engine::Vec2 a = p.acrossPath();
    // The game's degree factor (57.3) turns a little less than a right angle.
    EXPECT_NEAR(a.x, c.left.x, 1e-3f) << "case " << (&c - cases);
    EXPECT_NEAR(a.y, c.left.y, 1e-3f) << "case " << (&c - cases);
    EXPECT_NEAR(std::hypot(a.x, a.y), 1.0f, 1e-6f) << "case " << (&c - cases);
  }
}

TEST(RunnerProgress, TheMileageCountsThePatchesBehindAndTheStartResetsIt) {
  game::RunnerProgress p;
  p.setDistance(60.0f, 1140.0f);
  EXPECT_FLOAT_EQ(p.fCurrentDistanceOnPath, 60.0f);
  EXPECT_FLOAT_EQ(p.fCurrentMileage, 100.0f);
  p.fCurrentWalkSpeed = 200.0f;
  p.reset(150.0f);
  EXPECT_FLOAT_EQ(p.fCurrentDistanceOnPath, 50.0f);
  EXPECT_FLOAT_EQ(p.fCurrentMileage, 0.0f);
  EXPECT_FLOAT_EQ(p.fCurrentWalkSpeed, 150.0f);
}

}  // namespace
}  // namespace player_test
