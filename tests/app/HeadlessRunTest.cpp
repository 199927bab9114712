// The headless runner end to end: options, exit codes, traces, the summary line and
// bit-for-bit repeatable runs for the same seed and input script.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/CommandLine.h"
#include "app/HeadlessRunner.h"
#include "engine/platform/LocalClock.h"
#include "engine/platform/SettingsStore.h"
#include "services/GameServicesStore.h"
#include "services/LocalGameServices.h"
#include "services/ServicePlatform.h"
#include "support/BrowserBuild.h"
#include "support/EngineFixture.h"
#include "support/ToolRun.h"

namespace {

// Checks the command line and the headless runner by running them inside the test process and
// judging a run only by its exit code, its output text and its error text. Most tests go through
// run(), which parses the arguments and, if they are good, plays the run into string streams. The
// fixture gives each test a temporary folder for data, scripts and recordings, so runs within one
// test share their settings while tests do not. A table of failing command lines pairs each with
// its exit code and message. The last tests start the built program itself and compare it with a
// run made in process.
const std::string kDemo = std::string(GETAWAY_SOURCE_DIR) + "/tests/fixtures/demo.json";

struct RunResult {
  int code;
  std::string out, err;
};

// A parse error is returned as code 2 with empty output and nothing is run, so callers check bad
// options and failed runs in the same way.
RunResult run(std::vector<std::string> args) {
  args.insert(args.begin(), "--headless");
  app::ParseResult p = app::parseCommandLine(args);
  if (!p.error.empty()) return {2, "", p.error};
  std::ostringstream out, err;
  int code = app::runHeadless(p.options, out, err);
  return {code, out.str(), err.str()};
}

struct HeadlessRun : ::testing::Test {
  testing_support::TempDir dir;
  std::vector<std::string> base() { return {"--scene", kDemo, "--data-dir", dir.path().string()}; }
  // The extra arguments go after those of base(), so positions counted from the end of the result
  // depend only on what the caller passed.
  std::vector<std::string> with(std::vector<std::string> more) {
    auto a = base();
    a.insert(a.end(), more.begin(), more.end());
    return a;
  }
};

TEST_F(HeadlessRun, TracesEveryStepAndEndsWithASummary) {
  RunResult r =
      run(with({"--seconds", "2", "--trace", "Wanderer.DemoWanderer.fTravelled", "--summary"}));
  ASSERT_EQ(r.code, 0) << r.err;
  std::istringstream lines(r.out);
  std::vector<nlohmann::json> parsed;
  // Each line must be JSON by itself: parse() throws on anything else, so a stray line in the
  // output fails the test here.
  for (std::string l; std::getline(lines, l);) parsed.push_back(nlohmann::json::parse(l));
  ASSERT_EQ(parsed.size(), 101u);  // 100 steps in 2 s, then the summary
  EXPECT_EQ(parsed[0]["step"], 1);
  EXPECT_EQ(parsed[0]["frame"], 1);
  EXPECT_DOUBLE_EQ(parsed[0]["time"].get<double>(), 0.02);
  EXPECT_EQ(parsed[99]["step"], 100);
  // 20 units in 2 s is 10 units a second, or 0.2 a step. The tolerance allows for rounding
  // gathered over 100 additions.
  EXPECT_NEAR(parsed[99]["fields"]["Wanderer.DemoWanderer.fTravelled"].get<double>(), 20.0, 1e-3);
  const auto& s = parsed.back()["summary"];
  EXPECT_DOUBLE_EQ(s["time"].get<double>(), 2.0);
  EXPECT_EQ(s["ended"], "running");
  // The line format keeps its key order.
  EXPECT_EQ(r.out.rfind("{\"frame\":1,\"step\":1,\"time\":0.02,\"fields\":{", 0), 0u);
}

TEST_F(HeadlessRun, TheSameSeedAndInputGiveTheSameRunBitForBit) {
  auto script = dir.path() / "input.txt";
  std::ofstream(script) << "0 screen 1080 1920\n30 down 540 300\n45 up 540 300\n";
  // The seed's value must stay fifth from the end, because it is replaced by position below: 4
  // items from base() and 8 here make 12, and index 12 - 5 = 7 holds "7".
  auto args = with({"--frames", "120", "--seed", "7", "--input", script.string(), "--trace",
                    "Wanderer.DemoWanderer.v3Position,Wanderer.DemoWanderer.iTurns"});
  RunResult a = run(args);
  RunResult b = run(args);
  ASSERT_EQ(a.code, 0) << a.err;
  EXPECT_EQ(a.out, b.out);
  // Two runs that both ignored the script would be equal as well, so the trace must also show a
  // turn.
  EXPECT_NE(a.out.find("\"Wanderer.DemoWanderer.iTurns\":1"), std::string::npos);
  // Another seed wanders elsewhere.
  args[args.size() - 5] = "8";
  // A different trace for seed 8 shows that the seed reaches the run; otherwise the equality above
  // would prove little.
  EXPECT_NE(run(args).out, a.out);
}

// The first run reads the handwritten script and records what it was given, and the second reads
// that recording. Both pass seed 1, so a difference can only come from the recorded input.
TEST_F(HeadlessRun, ARecordedRunReplaysToTheSameTrace) {
  auto script = dir.path() / "input.txt";
  auto recorded = dir.path() / "recorded.txt";
  std::ofstream(script) << "10 down 1 2\n20 move 3 4\n25 up 3 4\n";
  RunResult first =
      run(with({"--frames", "60", "--seed", "1", "--input", script.string(), "--record",
                recorded.string(), "--trace", "Wanderer.DemoWanderer.v3Position"}));
  RunResult replay = run(with({"--frames", "60", "--seed", "1", "--input", recorded.string(),
                               "--trace", "Wanderer.DemoWanderer.v3Position"}));
  ASSERT_EQ(first.code, 0) << first.err;
  EXPECT_EQ(first.out, replay.out);
}

TEST_F(HeadlessRun, ARecordingOfAnUnseededRunReplaysTheSameRunWhateverTheClockSays) {
  // The game seeds its generator from the local time of day: the replay runs at another time.
  auto recorded = dir.path() / "recorded.txt";
  // Replaces the clock for the whole process, not just for one run, so it has to be reset before
  // the test ends.
  auto at = [](int h, int m, int s) {
    engine::LocalClock::setSource([=] { return engine::LocalTime{h, m, s}; });
  };
  // No scene is named, so the game's own scene is played, and --start-run spares the replay a tap
  // on the main menu.
  const std::vector<std::string> game = {
      "--data-dir", dir.path().string(), "--start-run", "--seconds", "20", "--summary"};
  auto plus = [&](std::vector<std::string> more) {
    more.insert(more.begin(), game.begin(), game.end());
    return more;
  };
  at(10, 20, 30);
  // Neither this run nor the replay passes --seed. The bot steers only here; the replay has to get
  // both its input and its seed from the recording.
  RunResult first = run(plus({"--autoplay", "--record", recorded.string()}));
  at(1, 2, 3);
  RunResult replay = run(plus({"--input", recorded.string()}));
  RunResult seeded = run(plus({"--input", recorded.string(), "--seed", "6"}));
  // Comes before the first ASSERT, which returns from the test on failure and would otherwise
  // leave the fixed time to the tests that follow.
  engine::LocalClock::reset();
  ASSERT_EQ(first.code, 0) << first.err;
  ASSERT_EQ(replay.code, 0) << replay.err;
  EXPECT_EQ(first.out, replay.out);
  std::ifstream in(recorded);
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // The space before and the line break after make this match the whole number, so a seed such as
  // 60001 would not pass.
  EXPECT_NE(text.find(" seed 6000\n"), std::string::npos) << "10 * 20 * 30 is the clock's seed";
  // A seed on the command line wins over the recording's; 6 is what the replay's clock gives,
  // so this is also the run a replay without the recorded seed would have been.
  ASSERT_EQ(seeded.code, 0) << seeded.err;
  EXPECT_NE(seeded.out, first.out);
}

// /dev/full is a Linux device that refuses every write for lack of space. A short recording can
// sit in a stream's buffer until it is flushed, so the failure may show only at the end, and the
// run must still return 1.
TEST_F(HeadlessRun, ARecordingThatCannotBeWrittenWholeFailsTheRun) {
  auto script = dir.write("input.txt", "0 screen 1080 1920\n5 down 1 2\n6 up 1 2\n");
  RunResult r = run(with({"--frames", "10", "--input", script.string(), "--record", "/dev/full"}));
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("--record: could not write all of /dev/full (No space left on device)"),
            std::string::npos)
      << r.err;
}

TEST_F(HeadlessRun, EveryRunOfARepeatedRunSubmitsItsScore) {
  {
    // The inner block closes this store before the run opens the same database file.
    services::GameServicesStore profile(dir.path() / "game-services.db");
    ASSERT_TRUE(profile.signIn(services::LocalGameServices::kPlayerId, "Player"));
  }
  RunResult r = run({"--data-dir", dir.path().string(), "--start-run", "--runs", "3", "--stats"});
  ASSERT_EQ(r.code, 0) << r.err;
  // The platform's local services are static and outlive the run. They are dropped here before the
  // file is opened again to count the scores.
  services::ServicePlatform::reset();
  services::GameServicesStore scores(dir.path() / "game-services.db");
  EXPECT_EQ(scores.scoreCount("Leaderboard ID"), 3);
}

TEST_F(HeadlessRun, StartRunWritesTheReplayFlagBeforeTheSceneStarts) {
  ASSERT_EQ(run(with({"--frames", "1", "--start-run"})).code, 0);
  // A second store on the same file shows that the flag was written to the data folder and not
  // only held in memory.
  engine::SettingsStore store(dir.path() / "settings.db");
  EXPECT_EQ(store.getInt("Replay"), 1);
}

// One row of the table. The label becomes part of the test's name, so it must be unique and made
// of letters, digits or underscores; the message is a piece of the expected error text, not all of
// it.
struct Failure {
  const char* label;
  std::vector<std::string> args;
  int code;
  const char* message;
};

class HeadlessFailures : public HeadlessRun, public ::testing::WithParamInterface<Failure> {};

// The table cannot know the paths of files made for each test, so it names them by placeholders
// such as BAD_SCENE, and the loop swaps in the real paths. Output must stay empty in each case:
// errors go to the error stream alone.
TEST_P(HeadlessFailures, SayWhatIsWrongWithTheRightExitCode) {
  auto bad =
      dir.write("bad.json", R"({"nodes": [{"name": "A", "components": [{"type": "Nope"}]}]})");
  auto badScript = dir.write("bad.txt", "0 fly\n");
  // The length is given because the text holds a zero byte, at which a plain C string would end
  // after 4 characters. All 11 bytes count, from the first 0 to the line break.
  auto rawScript = dir.write("raw.txt", std::string("0 fl\0y\x1b[2J\n", 11));
  std::vector<std::string> args;
  for (std::string a : GetParam().args) {
    if (a == "BAD_SCENE") a = bad.string();
    if (a == "BAD_SCRIPT") a = badScript.string();
    if (a == "RAW_SCRIPT") a = rawScript.string();
    if (a == "DEMO") a = kDemo;
    args.push_back(a);
  }
  RunResult r = run(args);
  EXPECT_EQ(r.code, GetParam().code);
  EXPECT_NE(r.err.find(GetParam().message), std::string::npos) << r.err;
  EXPECT_EQ(r.out, "");
}

// Code 2 stands for a command line that cannot be followed, including a trace of something the
// scene lacks; code 1 for a scene or script that cannot be read or understood. Messages quote bad
// input with control characters escaped, so a line break shows as \n and an escape byte as \x1b,
// and the input cannot add lines of its own.
INSTANTIATE_TEST_SUITE_P(
    Table, HeadlessFailures,
    ::testing::Values(
        Failure{"UnknownOption", {"--fast"}, 2, "unknown option \"--fast\""},
        Failure{"MissingValue", {"--seconds"}, 2, "--seconds takes"},
        Failure{"BadNumber", {"--frames", "ten"}, 2, "--frames takes"},
        Failure{"NegativeSeconds", {"--seconds", "-1"}, 2, "--seconds takes"},
        Failure{"BadFps", {"--fps", "0"}, 2, "--fps takes"},
        Failure{"BadSeed", {"--seed", "-4"}, 2, "--seed takes"},
        Failure{"BadTraceSpec", {"--trace", "Player.fSpeed"}, 2, "is not Node.Component.field"},
        Failure{"TraceNoNode",
                {"--scene", "DEMO", "--frames", "1", "--trace", "Ghost.DemoWanderer.fSpeed"},
                2,
                "no node \"Ghost\""},
        Failure{"TraceNoComponent",
                {"--scene", "DEMO", "--frames", "1", "--trace", "Wanderer.Probe.x"},
                2,
                "has no Probe"},
        Failure{"TraceNoField",
                {"--scene", "DEMO", "--frames", "1", "--trace", "Wanderer.DemoWanderer.fSped"},
                2,
                "has no field \"fSped\""},
        Failure{"BadContent",
                {"--scene", "BAD_SCENE", "--frames", "1"},
                1,
                "unknown component type \"Nope\""},
        Failure{"MissingScene",
                {"--scene", "/nonexistent.json", "--frames", "1"},
                1,
                "/nonexistent.json: cannot be read"},
        Failure{"TooManyFrames", {"--frames", "1000000000000"}, 2, "--frames takes"},
        Failure{"ScriptIsAFolder",
                {"--scene", "DEMO", "--input", "/"},
                1,
                "/: is a folder, not a file"},
        Failure{"ScriptWithRawBytes",
                {"--scene", "DEMO", "--input", "RAW_SCRIPT"},
                1,
                "raw.txt:1: unknown event \"fl\\x00y\\x1b[2J\""},
        Failure{"UnknownOptionWithALineBreak",
                {"--fast\nforged log line"},
                2,
                "unknown option \"--fast\\nforged log line\""},
        Failure{"BadScript",
                {"--scene", "DEMO", "--input", "BAD_SCRIPT"},
                1,
                "bad.txt:1: unknown event \"fly\""}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(HeadlessRun, TheTapToPlayScriptPlaysAWholeRunFromTheMainMenu) {
  RunResult r = run({"--seconds", "120", "--input",
                     std::string(GETAWAY_SOURCE_DIR) + "/tests/fixtures/tap-to-play.txt",
                     "--summary", "--data-dir", dir.path().string(), "--seed", "3"});
  ASSERT_EQ(r.code, 0) << r.err;
  // Finds the last "summary" key, steps back to the brace that opens its object and parses from
  // there to the end, so nothing but white space may follow the summary.
  auto s =
      nlohmann::json::parse(r.out.substr(r.out.rfind('{', r.out.rfind("\"summary\""))))["summary"];
  // The run must have been lost within the 120 s; one that never left the menu would also fail the
  // score and distance checks.
  EXPECT_NE(s["ended"], "running");
  EXPECT_GT(s["score"].get<int>(), 0);
  EXPECT_GT(s["distance"].get<double>(), 0);
}

TEST(CommandLine, WindowOptionsParseAndHeadlessOnlyOptionsNeedHeadless) {
  app::ParseResult p = app::parseCommandLine(
      {"--width", "800", "--height", "600", "--fullscreen", "--vsync", "off"});
  ASSERT_EQ(p.error, "");
  EXPECT_EQ(p.options.width, 800);
  EXPECT_FALSE(p.options.vsync);
  EXPECT_TRUE(p.options.fullscreen);
  EXPECT_NE(app::parseCommandLine({"--seconds", "3"}).error, "");
  // The bot and the frame log work in the window; the frame log has no meaning headless.
  p = app::parseCommandLine({"--autoplay", "--frame-times", "f.txt"});
  ASSERT_EQ(p.error, "");
  EXPECT_TRUE(p.options.autoplay);
  EXPECT_EQ(p.options.frameTimesFile, "f.txt");
  EXPECT_NE(app::parseCommandLine({"--headless", "--frame-times", "f.txt"}).error, "");
  EXPECT_NE(app::parseCommandLine({"--frame-times"}).error, "");
  // So does the start-up log: a headless run opens no window to time.
  p = app::parseCommandLine({"--startup-times", "s.txt", "--frame-times", "f.txt"});
  ASSERT_EQ(p.error, "");
  EXPECT_EQ(p.options.startupTimesFile, "s.txt");
  EXPECT_EQ(p.options.frameTimesFile, "f.txt");
  EXPECT_NE(app::parseCommandLine({"--headless", "--startup-times", "s.txt"}).error, "");
  EXPECT_NE(app::parseCommandLine({"--startup-times"}).error, "");
  // The scene's scale: a share of the window, in the window only.
  p = app::parseCommandLine({"--render-scale", "0.75"});
  ASSERT_EQ(p.error, "");
  EXPECT_EQ(p.options.renderScale, 0.75f);
  // An absent option stays empty, so it can be told from a scale given as 1.
  EXPECT_FALSE(app::parseCommandLine({}).options.renderScale.has_value());
  // 0.49 and 1.01 lie just outside the accepted range. A nan compares false with both limits, so a
  // check that only looks for too small or too large would let it in, and "3/4" starts with a
  // valid number but does not end there.
  for (const char* bad : {"0.49", "1.01", "nan", "inf", "3/4", ""})
    EXPECT_NE(app::parseCommandLine({"--render-scale", bad}).error, "") << bad;
  EXPECT_NE(app::parseCommandLine({"--render-scale"}).error, "");
  EXPECT_NE(app::parseCommandLine({"--headless", "--render-scale", "0.8"}).error, "");
}

TEST(GameBinary, BadOptionsPrintUsageAndExitTwo) {
  SKIP_IN_BROWSER_BUILD("other programs to start");
  const testing_support::ToolRun r =
      testing_support::runTool(std::string(GETAWAY_BUILD_DIR) + "/getaway", "--headless --bogus");
  const std::string& text = r.output;
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(text.find("unknown option \"--bogus\""), std::string::npos);
  EXPECT_NE(text.find("usage: getaway"), std::string::npos);
}

// The command ends its process without taking the scene apart: what it wrote must be whole all
// the same, line for line what the same run writes in a process that goes on.
TEST(GameBinary, TheCommandLeavesTheSameTraceSummaryAndRecordingAsARunInProcess) {
  SKIP_IN_BROWSER_BUILD("other programs to start");
  testing_support::TempDir dir;
  auto script = dir.path() / "input.txt";
  std::ofstream(script) << "10 down 1 2\n20 move 3 4\n25 up 3 4\n";
  // The two runs differ only in the name of the recording, which keeps their traces, summaries and
  // recordings comparable.
  const auto runArgs = [&](const std::string& recording) {
    return std::vector<std::string>{"--headless",
                                    "--scene",
                                    kDemo,
                                    "--data-dir",
                                    dir.path().string(),
                                    "--frames",
                                    "90",
                                    "--seed",
                                    "3",
                                    "--input",
                                    script.string(),
                                    "--record",
                                    (dir.path() / recording).string(),
                                    "--trace",
                                    "Wanderer.DemoWanderer.v3Position",
                                    "--summary"};
  };
  std::ostringstream out, err;
  const app::ParseResult kept = app::parseCommandLine(runArgs("kept.txt"));
  ASSERT_EQ(kept.error, "");
  ASSERT_EQ(app::runHeadless(kept.options, out, err), 0) << err.str();
  std::string arguments;
  // Arguments are joined with single spaces and no quotes, which suits paths that hold no spaces.
  for (const std::string& a : runArgs("exited.txt")) arguments += " " + a;
  const testing_support::ToolRun r =
      testing_support::runTool(std::string(GETAWAY_BUILD_DIR) + "/getaway", arguments);
  ASSERT_EQ(r.code, 0) << r.output;
  // The trace and summary lines, in order, among whatever the game logs on its other stream.
  std::string lines;
  std::istringstream printed(r.output);
  // Keeps the lines that begin with a brace and a quote, as trace and summary lines do, and puts
  // back the line break that getline removes.
  for (std::string l; std::getline(printed, l);)
    if (l.rfind("{\"", 0) == 0) lines += l + "\n";
  EXPECT_EQ(lines, out.str());
  const auto slurp = [&](const char* name) {
    std::ifstream in(dir.path() / name);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  // A file that cannot be opened reads as empty, so without this check two missing recordings
  // would count as equal.
  EXPECT_FALSE(slurp("kept.txt").empty());
  EXPECT_EQ(slurp("exited.txt"), slurp("kept.txt"));
}

}  // namespace
