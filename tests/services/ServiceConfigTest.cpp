// The service options of the user configuration: values taken from a good file, and one log
// line with every default kept for a bad one.
#include <gtest/gtest.h>

#include <string>

#include "engine/platform/Log.h"
#include "services/ServiceConfig.h"
#include "support/EngineFixture.h"

namespace {

using services::ServiceConfig;

// Writes small config.json files into a temporary folder, loads them with ServiceConfig::load and
// compares the fields and the captured log. The CaptureLog is created before the load, so it holds
// whatever the load writes. A missing file and a good file must leave it empty, while each BadCase
// must leave one line.
TEST(ServiceConfigFile, AMissingFileGivesTheDefaultsSilently) {
  testing_support::TempDir dir;
  engine::CaptureLog log;
  ServiceConfig c = ServiceConfig::load(dir.path() / "config.json");
  EXPECT_FALSE(c.signInOffline);
  EXPECT_FALSE(c.adsInitFails);
  EXPECT_FALSE(c.adsNoFill);
  EXPECT_TRUE(log.lines().empty());
}

TEST(ServiceConfigFile, AGoodFileSetsEveryOptionAndOtherMembersAreIgnored) {
  testing_support::TempDir dir;
  // Unlisted members appear both at the top level and inside "ads". The empty log below shows that
  // neither is reported.
  auto file = dir.write("config.json", R"({
    "catalogueServer": "http://127.0.0.1:9",
    "services": {
      "gameServices": {"offline": true, "offlineMessage": "No network"},
      "ads": {"initFails": true, "initFailMessage": "Bad id", "noFill": true,
              "noFillMessage": "Nothing to show", "extra": 3}
    }})");
  engine::CaptureLog log;
  ServiceConfig c = ServiceConfig::load(file);
  EXPECT_TRUE(c.signInOffline);
  EXPECT_EQ(c.signInOfflineMessage, "No network");
  EXPECT_TRUE(c.adsInitFails);
  EXPECT_EQ(c.adsInitFailMessage, "Bad id");
  EXPECT_TRUE(c.adsNoFill);
  EXPECT_EQ(c.adsNoFillMessage, "Nothing to show");
  EXPECT_TRUE(log.lines().empty());
}

struct BadCase {
  const char* text;
  // Text the log line must contain besides the file's path, such as the path of the member at
  // fault.
  const char* mentions;
};

class BadConfig : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadConfig, OneLogLineAndAllDefaults) {
  testing_support::TempDir dir;
  auto file = dir.write("config.json", GetParam().text);
  engine::CaptureLog log;
  ServiceConfig c = ServiceConfig::load(file);
  ServiceConfig defaults;
  EXPECT_EQ(c.signInOffline, defaults.signInOffline);
  EXPECT_EQ(c.adsInitFails, defaults.adsInitFails);
  EXPECT_EQ(c.adsNoFill, defaults.adsNoFill);
  EXPECT_EQ(c.adsNoFillMessage, defaults.adsNoFillMessage);
  // Stops the test here on a wrong count, because the next checks read the first line.
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_NE(log.lines()[0].find(file.string()), std::string::npos) << log.lines()[0];
  EXPECT_NE(log.lines()[0].find(GetParam().mentions), std::string::npos) << log.lines()[0];
}

// Two cases pair a good value with a bad one. With "noFill": true beside "initFails": "yes",
// adsNoFill must still come out at its default, so a bad file is never applied in part.
INSTANTIATE_TEST_SUITE_P(
    Files, BadConfig,
    ::testing::Values(
        BadCase{"{\"services\": {", "not valid JSON"}, BadCase{"[1, 2]", "object"},
        BadCase{R"({"services": 5})", "services"},
        BadCase{R"({"services": {"gameServices": []}})", "gameServices"},
        BadCase{R"({"services": {"ads": {"noFill": true, "initFails": "yes"}}})", "ads/initFails"},
        BadCase{R"({"services": {"gameServices": {"offline": true, "offlineMessage": 4}}})",
                "offlineMessage"}));

}  // namespace
