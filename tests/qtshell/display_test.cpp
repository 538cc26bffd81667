/*
 * Tests DisplayAvailable against combinations of QT_QPA_PLATFORM, DISPLAY and WAYLAND_DISPLAY, a
 * null value meaning unset. ScopedEnv saves each variable's earlier value and puts it back, so
 * every case starts from the environment the test program was given.
 */
#include "qtshell/display.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace orvanta::qtshell {
namespace {

// Sets or clears one environment variable for the life of the object.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    // The old value is copied before setenv or unsetenv can change the string getenv points to.
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
  }
  // Restores the saved value, or unsets the variable if it had no value before.
  ~ScopedEnv() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }

 private:
  // Only the pointer is kept, so the name must outlive the object; string literals do.
  const char* name_;
  std::optional<std::string> old_;
};

TEST(DisplayAvailable, FollowsTheQtPlatformThenTheDisplays) {
  struct Case {
    const char* platform;
    const char* x;
    const char* wayland;
    bool expected;
  };
  const Case cases[] = {
      {"offscreen", ":0", nullptr, false},  // the platform named wins over a display
      {"xcb", nullptr, nullptr, true},       {nullptr, ":1", nullptr, true},
      {nullptr, nullptr, "wayland-0", true}, {"", "", "", false},  // empty values count as unset
      {nullptr, nullptr, nullptr, false},
  };
  for (const Case& c : cases) {
    // At the end of each iteration the three destructors run in reverse order, so no case sees the
    // previous case's settings.
    ScopedEnv platform("QT_QPA_PLATFORM", c.platform);
    ScopedEnv x("DISPLAY", c.x);
    ScopedEnv wayland("WAYLAND_DISPLAY", c.wayland);
    // An unset variable prints as "-", so a failing case can be told apart from one with an empty
    // value.
    EXPECT_EQ(DisplayAvailable(), c.expected)
        << (c.platform ? c.platform : "-") << " " << (c.x ? c.x : "-") << " "
        << (c.wayland ? c.wayland : "-");
  }
}

}  // namespace
}  // namespace orvanta::qtshell
