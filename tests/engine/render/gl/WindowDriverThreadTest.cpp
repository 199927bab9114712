// The window turns on the GL driver's own thread unless the environment already chose, and the
// player sees no driver notice about a choice the game made.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "engine/platform/Window.h"

namespace engine {
namespace {

// Sets or clears a variable for one test and puts the old value back afterwards.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~ScopedVariable() {
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

std::unique_ptr<Window> openSmallWindow(std::string& error) {
  WindowOptions o;
  o.width = 64;
  o.height = 48;
  o.hidden = true;
  o.resizable = false;
  o.vsync = false;
  o.requireDisplay = false;
  return Window::open(o, error);
}

TEST(WindowDriverThread, OnByDefaultAndTheUsersChoiceKept) {
  struct Case {
    const char* before;  // nullptr: not set
    const char* after;
  };
  for (const Case& c : {Case{nullptr, "true"}, Case{"false", "false"}, Case{"true", "true"}}) {
    ScopedVariable v("mesa_glthread", c.before);
    std::string error;
    auto window = openSmallWindow(error);
    if (!window) GTEST_SKIP() << "no GL 3.3 context here: " << error;
    const char* now = std::getenv("mesa_glthread");
    ASSERT_NE(now, nullptr) << "set before: " << (c.before ? c.before : "(none)");
    EXPECT_STREQ(now, c.after) << "set before: " << (c.before ? c.before : "(none)");
  }
}

// What the process wrote to stderr while `body` ran (the driver writes there directly).
template <class Body>
std::string stderrDuring(Body body) {
  std::fflush(stderr);
  std::FILE* sink = std::tmpfile();
  if (!sink) return "(no temporary file)";
  const int saved = dup(2);
  dup2(fileno(sink), 2);
  body();
  std::fflush(stderr);
  dup2(saved, 2);
  close(saved);
  std::string text;
  std::rewind(sink);
  char buffer[512];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, sink)) > 0;) text.append(buffer, n);
  std::fclose(sink);
  return text;
}

TEST(WindowDriverThread, TheGamesOwnChoiceBringsNoDriverNoticeAndLeavesMesaDebugAlone) {
  struct Case {
    const char* mesaDebug;  // the user's MESA_DEBUG before; nullptr: not set
    bool noticeHidden;      // true where the driver's notice about the option must not show
  };
  for (const Case& c : {Case{nullptr, true}, Case{"", false}, Case{"flush", false}}) {
    SCOPED_TRACE(c.mesaDebug ? c.mesaDebug : "(MESA_DEBUG not set)");
    ScopedVariable option("mesa_glthread", nullptr);
    ScopedVariable debug("MESA_DEBUG", c.mesaDebug);
    std::string error;
    std::unique_ptr<Window> window;
    const std::string said = stderrDuring([&] { window = openSmallWindow(error); });
    if (!window) {
      GTEST_SKIP() << "no GL 3.3 context here: " << error;
    }
    if (c.noticeHidden) {
      EXPECT_EQ(said.find("mesa_glthread"), std::string::npos) << said;
    }
    const char* after = std::getenv("MESA_DEBUG");
    if (c.mesaDebug) {
      ASSERT_NE(after, nullptr);
      EXPECT_STREQ(after, c.mesaDebug);
    } else {
      EXPECT_EQ(after, nullptr) << "left set to " << after;
    }
    EXPECT_STREQ(std::getenv("mesa_glthread"), "true");
  }
}

}  // namespace
}  // namespace engine
