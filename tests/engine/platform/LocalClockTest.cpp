// The injectable local time of day.
#include "engine/platform/LocalClock.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

// The source captures a local counter by reference, so it must be removed before the test returns.
// The counter also proves that one now() makes one call, and that none reaches the source after
// the reset.
TEST(LocalClockTest, InjectedSourceIsUsedUntilReset) {
  int calls = 0;
  LocalClock::setSource([&calls] {
    ++calls;
    return LocalTime{23, 59, 7};
  });
  const LocalTime injected = LocalClock::now();
  EXPECT_EQ(injected.hour, 23);
  EXPECT_EQ(injected.minute, 59);
  EXPECT_EQ(injected.second, 7);
  EXPECT_EQ(calls, 1);

  LocalClock::reset();
  const LocalTime real = LocalClock::now();
  EXPECT_EQ(calls, 1);
  EXPECT_GE(real.hour, 0);
  EXPECT_LE(real.hour, 23);
  EXPECT_GE(real.minute, 0);
  EXPECT_LE(real.minute, 59);
  EXPECT_GE(real.second, 0);
  // A seconds value of 60 is allowed for a leap second.
  EXPECT_LE(real.second, 60);
}

TEST(LocalClockTest, EmptySourceFallsBackToRealClock) {
  // Setting an empty source must leave now() usable instead of calling an empty function.
  LocalClock::setSource(nullptr);
  const LocalTime real = LocalClock::now();
  EXPECT_GE(real.hour, 0);
  EXPECT_LE(real.hour, 23);
  LocalClock::reset();
}

}  // namespace
}  // namespace engine
