// The portable float text stands in for std::to_chars / std::from_chars in the browser build,
// so here it must agree with the standard library character for character: on chosen values
// (tie between fixed and scientific, large whole numbers, denormals, signed zero) and on a
// sweep of bit patterns.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "engine/platform/FloatChars.h"

namespace engine {
namespace {

struct WrittenCase {
  float value;
  const char* text;
};

// Runs in every build, so the browser build's portable version is held to known texts too.
TEST(FloatCharsTest, WritesTheShortestTextChosenByLength) {
  const WrittenCase cases[] = {
      {0.02f, "0.02"},
      {1.5f, "1.5"},
      {-2.25f, "-2.25"},
      {100.0f, "100"},
      {1e-7f, "1e-07"},
      {1e10f, "1e+10"},
      {-0.0f, "-0"},
      {0.0f, "0"},
      {1234.5f, "1234.5"},
      {123456792.0f, "123456792"},
      {0.0001f, "1e-04"},
      {0.001f, "0.001"},
      {3.4028235e38f, "3.4028235e+38"},
      {16777216.0f, "16777216"},
  };
  for (const WrittenCase& c : cases) {
    char buf[64];
    EXPECT_EQ(std::string(buf, formatShortest(buf, buf + sizeof buf, c.value)), c.text);
    float back = 0;
    EXPECT_EQ(parseFloatChars(c.text, c.text + std::strlen(c.text), back).ec, std::errc());
    EXPECT_EQ(back, c.value) << c.text;
  }
}

#ifndef _LIBCPP_VERSION  // the browser build's library has no floating-point charconv

template <class T>
std::string standard(T v) {
  char buf[64];
  return std::string(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
}

template <class T>
std::string ours(T v) {
  char buf[64];
  return std::string(buf, portable::formatShortest(buf, buf + sizeof buf, v));
}

TEST(FloatCharsTest, ChosenFloatsWriteAsTheStandardLibraryDoes) {
  const float values[] = {
      0.02f,        0.1f,         1.5f,     -2.25f,        100.0f,  1e-7f,
      123456792.0f, 1e10f,        1e15f,    3.4028235e38f, 1e-45f,  1.17549435e-38f,
      0.0f,         -0.0f,        37.0f,    0.3333333f,    1234.5f, 65536.0f,
      1e6f,         9.999999e-5f, -8123.4f, 16777216.0f};
  for (float v : values) EXPECT_EQ(ours(v), standard(v)) << "bits of " << standard(v);
}

TEST(FloatCharsTest, ChosenDoublesWriteAsTheStandardLibraryDoes) {
  const double values[] = {0.1,   0.2,  1.0 / 3.0, 61.3,           8123.4, 1e23,    5e-324,
                           1e300, -0.0, 2.5e-5,    123456789012.0, 1e16,   0.02 * 3};
  for (double v : values) EXPECT_EQ(ours(v), standard(v));
}

// Values from a fixed sequence of bit patterns, which covers every exponent; returns how many
// came out differently, reporting the first few.
template <class T, class Bits>
int sweepDifferences(Bits bits, Bits multiplier, Bits increment, int count) {
  int differences = 0;
  for (int i = 0; i < count; ++i) {
    bits = bits * multiplier + increment;
    T v;
    std::memcpy(&v, &bits, sizeof v);
    if (!std::isfinite(v)) continue;
    if (ours(v) != standard(v) && ++differences <= 5)
      ADD_FAILURE() << "ours " << ours(v) << " standard " << standard(v);
  }
  return differences;
}

TEST(FloatCharsTest, SweepsOfBitPatternsMatch) {
  EXPECT_EQ(sweepDifferences<float>(12345u, 1664525u, 1013904223u, 200000), 0);
  EXPECT_EQ(sweepDifferences<double>(uint64_t{987654321}, uint64_t{6364136223846793005ull},
                                     uint64_t{1442695040888963407ull}, 50000),
            0);
}

TEST(FloatCharsTest, ATooSmallBufferGetsNoPartialText) {
  char buf[3];
  EXPECT_EQ(portable::formatShortest(buf, buf + sizeof buf, 0.125f), buf + sizeof buf);
}

#endif

struct ParseCase {
  const char* text;
  std::errc error;
  size_t consumed;  // characters read
  float value;      // when read
};

TEST(FloatCharsTest, ParsingIsStrictLikeTheStandardLibrary) {
  const float inf = std::numeric_limits<float>::infinity();
  const ParseCase cases[] = {
      {"1.5", std::errc(), 3, 1.5f},
      {"-2", std::errc(), 2, -2.0f},
      {".5", std::errc(), 2, 0.5f},
      {"5.", std::errc(), 2, 5.0f},
      {"1e3x", std::errc(), 3, 1000.0f},
      {"2.5e-1", std::errc(), 6, 0.25f},
      {"inf", std::errc(), 3, inf},
      {"0x10", std::errc(), 1, 0.0f},
      {"+1", std::errc::invalid_argument, 0, 0},
      {" 1", std::errc::invalid_argument, 0, 0},
      {"", std::errc::invalid_argument, 0, 0},
      {"-", std::errc::invalid_argument, 0, 0},
      {"e5", std::errc::invalid_argument, 0, 0},
      {"abc", std::errc::invalid_argument, 0, 0},
      {"1e999", std::errc::result_out_of_range, 5, 0},
  };
  for (const ParseCase& c : cases) {
    const char* end = c.text + std::strlen(c.text);
    float a = 7.0f, b = 7.0f;
    const auto r = portable::parseFloatChars(c.text, end, a);
    EXPECT_EQ(r.ec, c.error) << c.text;
#ifndef _LIBCPP_VERSION
    const auto s = std::from_chars(c.text, end, b);
    EXPECT_EQ(s.ec, c.error) << c.text << " (standard library)";
#else
    const auto s = r;
    (void)b;
#endif
    if (c.error == std::errc()) {
      EXPECT_EQ(static_cast<size_t>(r.ptr - c.text), c.consumed) << c.text;
      EXPECT_EQ(a, c.value) << c.text;
      EXPECT_EQ(r.ptr, s.ptr) << c.text;
    } else {
      EXPECT_EQ(a, 7.0f) << c.text << ": a failed read leaves the value alone";
    }
  }
  double d = 0;
  const char* nan = "nan";
  EXPECT_EQ(portable::parseFloatChars(nan, nan + 3, d).ec, std::errc());
  EXPECT_TRUE(std::isnan(d));
}

}  // namespace
}  // namespace engine
