// Where the settings, web cache and configuration files go, by XDG rules or --data-dir.
#include "engine/platform/DataPaths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <ostream>
#include <string>

namespace engine {
namespace {

// Sets or unsets an environment variable for the scope and restores it afterwards.
class ScopedEnv {
 public:
  // The old value is copied into a string before setenv or unsetenv runs, because the pointer from
  // getenv may go stale once the variable changes. An absent variable leaves old_ empty, which the
  // destructor reads as "unset it again". The name is kept as a bare pointer, so it must outlive
  // the object; the string literals used here do.
  ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      setenv(name, value->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }
  // Several guards in one scope are undone in reverse order of construction, so nested guards on
  // the same name would unwind to the first value.
  ~ScopedEnv() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// For the three inputs, nullopt means the variable is not set, while "" means it is set but empty.
// The tests need both, since they reach the code as different environments with the same expected
// paths.
struct XdgCase {
  const char* label;
  std::optional<std::string> data, cache, config;
  const char* settings;
  const char* webCache;
  const char* configFile;
};

void PrintTo(const XdgCase& c, std::ostream* os) {
  *os << c.label;
}

class DataPathsXdgTest : public ::testing::TestWithParam<XdgCase> {};

// The reset drops any data folder left by an earlier test, which would otherwise override the XDG
// variables. HOME is fixed as well, so the fallback paths can be written out as literals.
TEST_P(DataPathsXdgTest, FollowsXdgRules) {
  const XdgCase& c = GetParam();
  DataPaths::reset();
  ScopedEnv home("HOME", "/home/runner");
  ScopedEnv data("XDG_DATA_HOME", c.data);
  ScopedEnv cache("XDG_CACHE_HOME", c.cache);
  ScopedEnv config("XDG_CONFIG_HOME", c.config);
  EXPECT_EQ(DataPaths::settingsFile(), std::filesystem::path(c.settings));
  EXPECT_EQ(DataPaths::webCacheFile(), std::filesystem::path(c.webCache));
  EXPECT_EQ(DataPaths::configFile(), std::filesystem::path(c.configFile));
}

// An unset, empty or relative variable falls back to the default under HOME: "./cache" gives
// /home/runner/.cache, not a path under the working folder. The mixed case shows that the
// variables are judged separately: an absolute data folder is used even though the cache value
// beside it is rejected. The labels become part of the test names, so they must be unique and made
// of characters valid in an identifier.
INSTANTIATE_TEST_SUITE_P(
    Environments, DataPathsXdgTest,
    ::testing::Values(XdgCase{"unset", std::nullopt, std::nullopt, std::nullopt,
                              "/home/runner/.local/share/getaway/settings.db",
                              "/home/runner/.cache/getaway/web-cache.db",
                              "/home/runner/.config/getaway/config.json"},
                      XdgCase{"absolute", "/x/data", "/x/cache", "/x/config",
                              "/x/data/getaway/settings.db", "/x/cache/getaway/web-cache.db",
                              "/x/config/getaway/config.json"},
                      XdgCase{"empty", "", "", "", "/home/runner/.local/share/getaway/settings.db",
                              "/home/runner/.cache/getaway/web-cache.db",
                              "/home/runner/.config/getaway/config.json"},
                      XdgCase{"relative", "data", "./cache", "config/",
                              "/home/runner/.local/share/getaway/settings.db",
                              "/home/runner/.cache/getaway/web-cache.db",
                              "/home/runner/.config/getaway/config.json"},
                      XdgCase{"mixed", "/x/data", "rel", std::nullopt,
                              "/x/data/getaway/settings.db",
                              "/home/runner/.cache/getaway/web-cache.db",
                              "/home/runner/.config/getaway/config.json"}),
    [](const auto& info) { return std::string(info.param.label); });

// The XDG variables hold absolute paths throughout, so the first checks prove that the data folder
// wins over them, and the last one proves that reset brings them back into force. Under a data
// folder the files lie directly in it, with no getaway subfolder.
TEST(DataPathsTest, DataDirHoldsAllThreeAndResetRestoresXdg) {
  ScopedEnv data("XDG_DATA_HOME", "/x/data");
  ScopedEnv cache("XDG_CACHE_HOME", "/x/cache");
  ScopedEnv config("XDG_CONFIG_HOME", "/x/config");
  DataPaths::setDataDir("/srv/getaway-test");
  EXPECT_EQ(DataPaths::settingsFile(), std::filesystem::path("/srv/getaway-test/settings.db"));
  EXPECT_EQ(DataPaths::webCacheFile(), std::filesystem::path("/srv/getaway-test/web-cache.db"));
  EXPECT_EQ(DataPaths::configFile(), std::filesystem::path("/srv/getaway-test/config.json"));

  // A relative --data-dir is pinned to the working folder at the time it is given.
  DataPaths::setDataDir("rel-dir");
  EXPECT_EQ(DataPaths::settingsFile(), std::filesystem::current_path() / "rel-dir/settings.db");

  // Besides restoring the XDG rules, this keeps the data folder from leaking into later tests of
  // the same process.
  DataPaths::reset();
  EXPECT_EQ(DataPaths::settingsFile(), std::filesystem::path("/x/data/getaway/settings.db"));
}

// Every test program runs with its own empty folders under the temporary directory, never the
// player's: a settings database or a catalogue address there must not leak into tests.
TEST(DataPathsTest, TestProgramsSeeOnlyTheirOwnTemporaryFolders) {
  // The environment is deliberately left as the test program received it, since that is what is
  // being checked here.
  DataPaths::reset();
  const std::filesystem::path temp = std::filesystem::temp_directory_path();
  std::filesystem::path roots[3];
  const std::filesystem::path files[3] = {DataPaths::settingsFile(), DataPaths::webCacheFile(),
                                          DataPaths::configFile()};
  for (int i = 0; i < 3; ++i) {
    // <root>/<XDG folder>/getaway/<file>
    roots[i] = files[i].parent_path().parent_path().parent_path();
    // For a root of /tmp/run1 and a temp of /tmp this gives "run1"; a root elsewhere gives a path
    // starting with "..", and an empty result means no relative path exists. Symbolic links are
    // resolved on both sides first, so a linked temporary directory still compares correctly.
    const auto rel = std::filesystem::relative(roots[i], temp);
    EXPECT_FALSE(rel.empty() || *rel.begin() == "..") << files[i] << " lies outside " << temp;
    EXPECT_FALSE(std::filesystem::exists(files[i])) << files[i] << " was there before any test";
  }
  EXPECT_EQ(roots[0], roots[1]);
  EXPECT_EQ(roots[1], roots[2]);
  // Two parents up from a file is its XDG folder, so settings and configuration share one root but
  // sit in different folders below it.
  EXPECT_NE(files[0].parent_path().parent_path(), files[2].parent_path().parent_path());
}

}  // namespace
}  // namespace engine
