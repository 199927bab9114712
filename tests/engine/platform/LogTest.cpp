// The debug log's concatenation rules (the game's texts expect C#-like output) and its sinks.
#include "engine/platform/Log.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <limits>
#include <string>
#include <thread>

#include "support/BrowserBuild.h"
#include "support/TempDir.h"

namespace engine {
namespace {

// The expected texts fix the rules: booleans are capitalised, uint8_t prints as a number while
// char prints as a character, and whole floats carry no ".0". A float is written with its own
// shortest digits, so 0.1f gives "0.1" and not the longer text it would have after widening to
// double.
TEST(LogTest, PrintFormatsEachKindOfPart) {
  CaptureLog capture;
  const std::string text = "owned";
  const std::string_view view = "view";
  Log::print("Application Paused : ", true);
  Log::print("Application Paused : ", false);
  Log::print("int ", 42, " ", -7, " ", std::numeric_limits<int64_t>::min(), " ", 0u);
  Log::print("uint8 ", uint8_t{200}, " char ", 'x');
  Log::print("float ", 3.5f, " ", 2.0f, " ", 0.1f, " ", -0.25f);
  Log::print("double ", 2.0, " ", 0.1, " ", 1e21, " ", 1.0 / 3.0);
  Log::print("odd ", std::numeric_limits<double>::quiet_NaN(), " ",
             std::numeric_limits<float>::infinity(), " ", -std::numeric_limits<double>::infinity());
  Log::print(text, "/", view, "/", "literal", "/", std::filesystem::path("/tmp/a b"));
  // Printing no parts still produces a line, which is the empty string at the end of the expected
  // list.
  Log::print();

  const std::vector<std::string> expected = {
      "Application Paused : True",
      "Application Paused : False",
      "int 42 -7 -9223372036854775808 0",
      "uint8 200 char x",
      "float 3.5 2 0.1 -0.25",
      "double 2 0.1 1e+21 0.3333333333333333",
      "odd NaN Infinity -Infinity",
      "owned/view/literal//tmp/a b",
      "",
  };
  EXPECT_EQ(capture.lines(), expected);
}

// Captures nest: a line written while two are alive reaches both, and ending the inner one leaves
// the outer one recording.
TEST(LogTest, CaptureSeesOnlyLinesWhileItLives) {
  Log::write("before");
  std::vector<std::string> seen;
  {
    CaptureLog outer;
    {
      CaptureLog inner;
      Log::write("both");
      EXPECT_TRUE(inner.contains("bot"));
      EXPECT_FALSE(inner.contains("before"));
    }
    Log::write("outer only");
    EXPECT_TRUE(outer.contains("outer only"));
    // The lines are copied out before the clear, so the final comparison still sees what the outer
    // capture had gathered.
    seen = outer.lines();
    outer.clear();
    EXPECT_TRUE(outer.lines().empty());
    EXPECT_FALSE(outer.contains("both"));
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"both", "outer only"}));
}

TEST(LogTest, FileSinkAppendsWholeLines) {
  testing_support::TempDir dir;
  const auto file = dir / "debug.log";
  {
    // The file starts with a line of its own, so that opening the log in a truncating mode would
    // show up as a lost "earlier run".
    std::ofstream existing(file);
    existing << "earlier run\n";
  }
  ASSERT_TRUE(Log::openFile(file));
  Log::print("score ", 676);
  // Flushed per line: readable before the file is closed.
  {
    std::ifstream in(file);
    std::string first, second;
    std::getline(in, first);
    std::getline(in, second);
    EXPECT_EQ(first, "earlier run");
    EXPECT_EQ(second, "score 676");
  }
  // After closing, logging goes on without the file, so the next line must be absent from the text
  // read back below.
  Log::closeFile();
  Log::write("not in the file");
  std::ifstream in(file);
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(all, "earlier run\nscore 676\n");
}

TEST(LogTest, OpenFileFailsCleanly) {
  testing_support::TempDir dir;
  { std::ofstream(dir / "afile") << "x"; }
  // A regular file stands where the path needs a folder, so the open fails whatever rights the
  // user has. The failure is reported by the return value, and logging must still work afterwards.
  EXPECT_FALSE(Log::openFile(dir / "afile" / "debug.log"));
  Log::write("still works");
}

TEST(LogTest, LinesFromManyThreadsStayWhole) {
  SKIP_IN_BROWSER_BUILD("threads");
  CaptureLog capture;
  // Standard error is switched off so that the 800 lines do not flood the test output, and
  // switched on again after the threads are joined because the setting outlasts this test.
  Log::setStderrEnabled(false);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([t] {
      for (int i = 0; i < 200; ++i) Log::print("thread ", t, " line ", i);
    });
  }
  // All writers must be finished before the lines are counted: 4 threads with 200 lines make 800.
  for (auto& thread : threads) thread.join();
  Log::setStderrEnabled(true);
  ASSERT_EQ(capture.lines().size(), 800u);
  for (int t = 0; t < 4; ++t) {
    EXPECT_TRUE(capture.contains("thread " + std::to_string(t) + " line 199"));
  }
}

}  // namespace
}  // namespace engine
