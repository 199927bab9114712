// The window turns on the GL driver's own thread unless the environment already chose.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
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

}  // namespace
}  // namespace engine
