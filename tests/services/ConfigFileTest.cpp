// The readers of the user configuration (service options, the catalogue address, the web
// loader's limits) with something other than a file at config.json: each says so once and goes
// on with its defaults, without waiting on it; and configured texts reach the log escaped.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "engine/platform/DataPaths.h"
#include "engine/platform/Log.h"
#include "engine/platform/WebLoader.h"
#include "services/MoreAppsConfig.h"
#include "services/ServiceConfig.h"
#include "support/EngineFixture.h"

namespace {

TEST(ConfigFile, AFifoOrAFolderInPlaceOfTheFileIsReportedAndNotWaitedOn) {
  for (const bool fifo : {true, false}) {
    testing_support::TempDir dir;
    engine::DataPaths::setDataDir(dir.path());
    const auto file = engine::DataPaths::configFile();
    if (fifo)
      ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
    else
      std::filesystem::create_directories(file);
    const char* reason = fifo ? "is not a regular file" : "is a folder, not a file";
    engine::CaptureLog log;
    const services::ServiceConfig c = services::ServiceConfig::load(file);
    EXPECT_FALSE(c.signInOffline);
    EXPECT_EQ(services::MoreAppsConfig::catalogueUrl(), "");
    engine::WebLoader::resetGlobal();
    EXPECT_EQ(engine::WebLoader::global().settings().maxResponseBytes,
              engine::WebLoaderSettings{}.maxResponseBytes);
    engine::WebLoader::resetGlobal();
    int mentions = 0;
    for (const std::string& line : log.lines())
      if (line.find(file.string() + "\": " + reason) != std::string::npos ||
          line.find(file.string() + ": " + reason) != std::string::npos)
        ++mentions;
    EXPECT_EQ(mentions, 3) << "one line from each reader";
    engine::DataPaths::reset();
  }
}

TEST(ConfigFile, ConfiguredMessagesAreKeptToOneLineWithOddBytesEscaped) {
  testing_support::TempDir dir;
  auto file = dir.write(
      "config.json",
      R"({"services": {"gameServices": {"offline": true, "offlineMessage": "No\nnet\u0000work\\"}}})");
  const services::ServiceConfig c = services::ServiceConfig::load(file);
  EXPECT_EQ(c.signInOfflineMessage, "No\\nnet\\x00work\\\\");
}

}  // namespace
