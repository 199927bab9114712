// Many runs from the command line: --runs and --stats parsed strictly, one line per run with
// consecutive seeds on fresh scenes, and aggregates whose percentiles interpolate between ranks.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "app/CommandLine.h"
#include "app/HeadlessRunner.h"
#include "app/RunStats.h"
#include "support/EngineFixture.h"

namespace {

// Checks the statistics from the percentile arithmetic up to the printed lines. The first three
// cases call the percentile, aggregation and parsing functions directly on small inputs. The last
// one takes a full command line through the parser, plays the runs headless into string streams
// and reads each output line back as JSON.
TEST(RunStats, PercentilesInterpolateBetweenRanks) {
  struct Case {
    std::vector<double> values;
    double p, expected;
  };
  // The expected values put percentile p of n sorted values at position p / 100 * (n - 1), counted
  // from 0. For the ten values at p = 90 that is 8.1, a tenth of the way from 9 to 10, so 9.1. An
  // empty list gives 0, and the values may come unsorted.
  const Case cases[] = {
      {{}, 50, 0},
      {{7}, 90, 7},
      {{3, 1, 2}, 50, 2},
      {{1, 2, 3, 4}, 50, 2.5},
      {{10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110}, 10, 20},
      {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 90, 9.1},
      {{5, 1}, 0, 1},
      {{5, 1}, 100, 5},
  };
  for (const Case& c : cases) EXPECT_NEAR(app::percentile(c.values, c.p), c.expected, 1e-9);
}

TEST(RunStats, AggregatesCountEveryEnding) {
  std::vector<app::RunRecord> records(5);
  const char* endings[] = {"crash", "pit", "crash", "running", "caught"};
  for (int i = 0; i < 5; ++i) {
    records[static_cast<size_t>(i)].ended = endings[i];
    records[static_cast<size_t>(i)].score = (i + 1) * 100;
  }
  const nlohmann::json a = app::aggregateJson(records)["aggregate"];
  EXPECT_EQ(a["runs"], 5);
  EXPECT_EQ(a["score"]["median"], 300.0);
  // The scores are 100 to 500. Position 0.1 * 4 = 0.4 lies between 100 and 200, which gives 140.
  EXPECT_EQ(a["score"]["p10"], 140.0);
  // The whole object is compared, so an ending that no record has must not appear, not even with a
  // count of 0.
  EXPECT_EQ(a["ended"], (nlohmann::json{{"crash", 2}, {"caught", 1}, {"pit", 1}, {"running", 1}}));
}

TEST(RunStats, OptionsAreCheckedStrictly) {
  struct Case {
    std::vector<std::string> args;
    const char* error;  // part of the message; empty: accepted
  };
  // The refused cases cover a count that is zero, not a number or left out, then options given
  // without --headless, then outputs that go with one run only.
  const Case cases[] = {
      {{"--headless", "--runs", "3", "--stats"}, ""},
      {{"--headless", "--runs", "0"}, "--runs takes"},
      {{"--headless", "--runs", "two"}, "--runs takes"},
      {{"--headless", "--runs"}, "--runs takes"},
      {{"--runs", "2"}, "go with --headless"},
      {{"--stats"}, "go with --headless"},
      {{"--headless", "--runs", "2", "--record", "x.txt"}, "single run"},
      {{"--headless", "--runs", "2", "--trace", "A.B.c"}, "single run"},
  };
  for (const Case& c : cases) {
    const app::ParseResult r = app::parseCommandLine(c.args);
    if (*c.error == '\0')
      EXPECT_EQ(r.error, "");
    else
      EXPECT_NE(r.error.find(c.error), std::string::npos) << r.error;
  }
}

TEST(RunStats, EachRunGetsTheNextSeedAndALine) {
  testing_support::TempDir dir;
  app::ParseResult p =
      app::parseCommandLine({"--headless", "--autoplay", "--runs", "3", "--seed", "41", "--stats",
                             "--seconds", "12", "--data-dir", dir.path().string()});
  ASSERT_EQ(p.error, "");
  std::ostringstream out, err;
  ASSERT_EQ(app::runHeadless(p.options, out, err), 0) << err.str();
  std::istringstream lines(out.str());
  std::vector<nlohmann::json> parsed;
  // parse throws on text that is not JSON, so a stray line in the output fails the test.
  for (std::string l; std::getline(lines, l);) parsed.push_back(nlohmann::json::parse(l));
  // One line for each of the three runs, then the aggregate as the last.
  ASSERT_EQ(parsed.size(), 4u);
  for (int i = 0; i < 3; ++i) {
    const nlohmann::json& r = parsed[static_cast<size_t>(i)];
    EXPECT_EQ(r["run"], i);
    EXPECT_EQ(r["seed"], 41 + i);
    // Launched by the bot's tap soon after the start, and still running at the time limit.
    EXPECT_GT(r["time"].get<double>(), 11.0);
    EXPECT_LT(r["time"].get<double>(), 12.0);
    EXPECT_EQ(r["ended"], "running");
    EXPECT_GT(r["distance"].get<double>(), 100.0);
  }
  EXPECT_EQ(parsed[3]["aggregate"]["runs"], 3);
  EXPECT_EQ(parsed[3]["aggregate"]["ended"]["running"], 3);
}

}  // namespace
