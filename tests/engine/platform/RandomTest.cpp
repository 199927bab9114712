// The shared generator: ranges and determinism (replays depend on the exact sequence).
#include "engine/platform/Random.h"

#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <vector>

namespace engine {
namespace {

// The range is half-open: min can be drawn, max cannot, so {0, 1} allows only 0.
struct IntRangeCase {
  int min;
  int max;
};

void PrintTo(const IntRangeCase& c, std::ostream* os) {
  *os << "[" << c.min << ", " << c.max << ")";
}

class RandomIntRangeTest : public ::testing::TestWithParam<IntRangeCase> {};

TEST_P(RandomIntRangeTest, StaysInHalfOpenRangeAndReachesEveryValue) {
  const auto [min, max] = GetParam();
  // A fixed seed makes the draws the same on every run, so the coverage check below cannot fail by
  // chance now and then.
  Random::setSeed(12345);
  std::set<int> seen;
  for (int i = 0; i < 20000; ++i) {
    const int v = Random::range(min, max);
    ASSERT_GE(v, min);
    ASSERT_LT(v, max);
    seen.insert(v);
  }
  // The width is computed in long long because INT_MAX - INT_MIN overflows int. Full coverage is
  // asked only of narrow ranges: {7, 100} has 93 values, about 215 draws for each, while the
  // widest ranges hold far more values than the 20000 draws could reach.
  if (static_cast<long long>(max) - min <= 100) {
    EXPECT_EQ(seen.size(), static_cast<size_t>(max - min)) << "every value below max is drawn";
  }
}

INSTANTIATE_TEST_SUITE_P(Ranges, RandomIntRangeTest,
                         ::testing::Values(IntRangeCase{0, 1}, IntRangeCase{0, 2},
                                           IntRangeCase{0, 3}, IntRangeCase{-5, 5},
                                           IntRangeCase{-3, -1}, IntRangeCase{7, 100},
                                           IntRangeCase{INT_MIN, INT_MAX}, IntRangeCase{INT_MIN, 0},
                                           IntRangeCase{0, INT_MAX}));

// A range with nothing in it returns min and does not fail: {5, 4} gives 5 and {3, -3} gives 3.
// The INT_MAX and INT_MIN pair covers a reversed width that does not fit in an int.
TEST(RandomTest, EmptyOrReversedIntRangeGivesMin) {
  Random::setSeed(1);
  for (const auto& [min, max] : std::vector<std::pair<int, int>>{
           {0, 0}, {5, 5}, {5, 4}, {3, -3}, {INT_MAX, INT_MIN}, {INT_MAX, INT_MAX}}) {
    EXPECT_EQ(Random::range(min, max), min) << min << ", " << max;
  }
}

// Unlike the integer form, the float form may return max itself, hence the LE checks. This also
// lets {10, 10} be a valid range whose one result is 10.
TEST(RandomTest, FloatRangeStaysWithinBothEnds) {
  Random::setSeed(99);
  struct Case {
    float min, max;
  };
  for (const auto& [min, max] : {Case{0.0f, 1.0f}, Case{-3.5f, 2.25f}, Case{10.0f, 10.0f},
                                 Case{1e-6f, 2e-6f}, Case{-1000.0f, 1000.0f}}) {
    for (int i = 0; i < 5000; ++i) {
      const float v = Random::range(min, max);
      ASSERT_GE(v, min);
      ASSERT_LE(v, max);
    }
  }
  for (int i = 0; i < 5000; ++i) {
    const float v = Random::value();
    ASSERT_GE(v, 0.0f);
    ASSERT_LE(v, 1.0f);
  }
}

// Mixes the three kinds of draw so that a change in how much of the sequence any of them consumes
// shifts the values after it. Both int and float convert to double exactly, so the vectors can be
// compared for equality.
std::vector<double> drawMixed(int count) {
  std::vector<double> out;
  for (int i = 0; i < count; ++i) {
    out.push_back(Random::range(0, 1000));
    out.push_back(Random::range(-1.0f, 1.0f));
    out.push_back(Random::value());
  }
  return out;
}

TEST(RandomTest, SameSeedGivesSameSequence) {
  Random::setSeed(2024);
  EXPECT_EQ(Random::seed(), 2024u);
  const auto first = drawMixed(100);
  Random::setSeed(2024);
  EXPECT_EQ(drawMixed(100), first);
  Random::setSeed(2025);
  EXPECT_NE(drawMixed(100), first);
}

// Pinned values: recorded replays break if the generator or the range mapping ever changes.
TEST(RandomTest, SequenceForAKnownSeedIsStable) {
  Random::setSeed(5489);
  std::vector<int> draws;
  for (int i = 0; i < 8; ++i) draws.push_back(Random::range(0, 100));
  // Seeding again rewinds the generator, so value() below uses the same first output that gave
  // draws.front().
  Random::setSeed(5489);
  const float f = Random::value();
  // mt19937's first output for seed 5489 is 3499211612 (fixed by the C++ standard).
  EXPECT_FLOAT_EQ(f, static_cast<float>(3499211612u >> 8) / 16777215.0f);
  // The integer mapping is the remainder by the width plus min, so the first draw is 3499211612 %
  // 100 = 12.
  EXPECT_EQ(draws.front(), static_cast<int>(3499211612u % 100));
}

}  // namespace
}  // namespace engine
