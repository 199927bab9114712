// Application services: platform, quit flag and which links may be opened.
#include "engine/platform/Application.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "engine/platform/Log.h"
#include "support/BrowserBuild.h"
#include "support/TempDir.h"

namespace engine {
namespace {

// Exercises the static Application services: the platform value, the quit flag and the opening of
// links. That state is shared by the whole process, so tests that replace a value or launcher put
// it back before they end. Link tests first use a launcher that only records addresses, then the
// real one with PATH pointed at a temporary folder. CaptureLog shows what was reported.
TEST(ApplicationTest, PlatformIsTheBuildsOwnAndCanBePretendedAndReset) {
#ifdef __EMSCRIPTEN__
  const RuntimePlatform own = RuntimePlatform::WebGLPlayer;
#else
  const RuntimePlatform own = RuntimePlatform::LinuxPlayer;
#endif
  EXPECT_EQ(Application::platform(), own);
  Application::setPlatformForTesting(RuntimePlatform::Android);
  EXPECT_EQ(Application::platform(), RuntimePlatform::Android);
  Application::resetPlatform();
  EXPECT_EQ(Application::platform(), own);
  EXPECT_FALSE(Application::isEditor());
}

TEST(ApplicationTest, QuitIsRequestedUntilReset) {
  // The flag is static and may have been left set by earlier code, so the test clears it before
  // looking and again at the end.
  Application::resetQuit();
  EXPECT_FALSE(Application::quitRequested());
  Application::quit();
  EXPECT_TRUE(Application::quitRequested());
  Application::resetQuit();
  EXPECT_FALSE(Application::quitRequested());
}

struct UrlCase {
  const char* input;
  // The address the launcher must receive; empty when the link is refused.
  const char* launched;
};

void PrintTo(const UrlCase& c, std::ostream* os) {
  ::testing::internal::UniversalPrint(std::string(c.input), os);
}

class OpenUrlTest : public ::testing::TestWithParam<UrlCase> {
 protected:
  void SetUp() override {
    // The launcher captures this fixture, so TearDown has to remove it before the fixture is
    // destroyed.
    Application::setLinkLauncher([this](const std::string& url) {
      launched_.push_back(url);
      return true;
    });
  }
  void TearDown() override { Application::resetLinkLauncher(); }

  std::vector<std::string> launched_;
};

TEST_P(OpenUrlTest, OpensOnlyCleanWebAddresses) {
  const UrlCase& c = GetParam();
  CaptureLog log;
  // An empty expected address stands for a refusal: openUrl must then return false, launch nothing
  // and log one line.
  const bool accepted = *c.launched != '\0';
  EXPECT_EQ(Application::openUrl(c.input), accepted);
  if (accepted) {
    EXPECT_EQ(launched_, std::vector<std::string>{c.launched});
    EXPECT_TRUE(log.lines().empty());
  } else {
    EXPECT_TRUE(launched_.empty());
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].find('\n'), std::string::npos);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, OpenUrlTest,
    ::testing::Values(
        UrlCase{"http://example.com", "http://example.com"},
        UrlCase{"https://example.com/apps?id=1&x=%20#top",
                "https://example.com/apps?id=1&x=%20#top"},
        UrlCase{"HTTPS://Example.COM/", "HTTPS://Example.COM/"},
        UrlCase{"HtTp://example.com", "HtTp://example.com"},
        UrlCase{"  \thttps://example.com/a \r\n", "https://example.com/a"},
        UrlCase{"http://localhost:8080/x", "http://localhost:8080/x"},
        UrlCase{"http://[::1]:8080/", "http://[::1]:8080/"},
        UrlCase{"https://user:pw@example.com/", "https://user:pw@example.com/"},
        UrlCase{"https://example.com/$(reboot);`id`|x", "https://example.com/$(reboot);`id`|x"},
        UrlCase{"", ""}, UrlCase{"   ", ""}, UrlCase{"ftp://example.com", ""},
        UrlCase{"file:///etc/passwd", ""}, UrlCase{"javascript:alert(1)", ""},
        UrlCase{"mailto:a@example.com", ""}, UrlCase{"example.com", ""},
        UrlCase{"http:/example.com", ""}, UrlCase{"httpx://example.com", ""},
        UrlCase{" -https://example.com", ""}, UrlCase{"http://", ""}, UrlCase{"https:///path", ""},
        UrlCase{"http://:80/", ""}, UrlCase{"http://user@/x", ""}, UrlCase{"http://?q", ""},
        UrlCase{"http://[]:1/", ""}, UrlCase{"http://[::1/", ""},
        UrlCase{"http://exa mple.com", ""}, UrlCase{"http://example.com/a b", ""},
        UrlCase{"http://example.com/a\nb", ""}, UrlCase{"http://example.com/\x01", ""},
        UrlCase{"http://example.com/\x7f", ""}, UrlCase{"http://example.com/\tx", ""}));

TEST(ApplicationTest, FailedLaunchIsReportedOnce) {
  Application::setLinkLauncher([](const std::string&) { return false; });
  CaptureLog log;
  EXPECT_FALSE(Application::openUrl("https://example.com"));
  // Reset before the assertions, because a failing ASSERT leaves the test at once and the failing
  // launcher would stay in place for later tests.
  Application::resetLinkLauncher();
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_TRUE(log.contains("https://example.com"));
}

// Points PATH at a folder of our own for the real launcher.
class ScopedPath {
 public:
  explicit ScopedPath(const std::string& value) {
    // The old value is copied before setenv runs, since the pointer from getenv may not stay valid
    // after it. An unset PATH leaves old_ empty, which the destructor tells apart from a PATH set
    // to an empty string.
    if (const char* old = std::getenv("PATH")) old_ = old;
    setenv("PATH", value.c_str(), 1);
  }
  ~ScopedPath() {
    if (old_) {
      setenv("PATH", old_->c_str(), 1);
    } else {
      unsetenv("PATH");
    }
  }

 private:
  std::optional<std::string> old_;
};

TEST(ApplicationTest, RealLauncherPassesAddressAsOneArgumentWithoutShell) {
  SKIP_IN_BROWSER_BUILD("other programs to start");
  testing_support::TempDir dir;
  const auto out = dir / "argv.txt";
  const auto marker = dir / "injected";
  {
    std::ofstream script(dir / "xdg-open");
    // The script records its argument count and first argument in a .tmp file, then renames it.
    // The wait loop below looks for the final name, so it cannot read a half-written result.
    script << "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > '" << out.string() << ".tmp'\nmv '"
           << out.string() << ".tmp' '" << out.string() << "'\n";
  }
  std::filesystem::permissions(dir / "xdg-open", std::filesystem::perms::owner_all);
  // Were a shell to expand this address, touch would create the marker file. ${IFS} stands in for
  // the space, because openUrl refuses an address with a real blank in it.
  const std::string url = "https://example.com/?a=$(touch${IFS}" + marker.string() + ")&b=`id`;x";
  {
    ScopedPath path(dir.path().string() + ":/usr/bin:/bin");
    ASSERT_TRUE(Application::openUrl(url));
  }
  // The launch does not wait for xdg-open; give the stand-in script ample time to finish.
  for (int i = 0; i < 1000 && !std::filesystem::exists(out); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  std::ifstream in(out);
  std::string received((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The leading 1 is the argument count: the whole address arrived as a single argument, with
  // nothing expanded or split off.
  EXPECT_EQ(received, "1|" + url);
  EXPECT_FALSE(std::filesystem::exists(marker));
}

TEST(ApplicationTest, MissingXdgOpenIsReportedNotCrashed) {
  SKIP_IN_BROWSER_BUILD("other programs to start");
  testing_support::TempDir dir;
  CaptureLog log;
  {
    // PATH holds nothing but an empty folder, so no xdg-open can be found even where one is
    // installed.
    ScopedPath path(dir.path().string());
    EXPECT_FALSE(Application::openUrl("https://example.com"));
  }
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_TRUE(log.contains("xdg-open"));
}

}  // namespace
}  // namespace engine
