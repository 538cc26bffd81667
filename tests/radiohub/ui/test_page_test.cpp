// The station test page's start/stop button over its handset tree.
#include "radiohub/ui/test_page.h"

#include <gtest/gtest.h>

namespace orvanta::radiohub::ui {
namespace {

// Lists "Com1" and "COM1" as separate entries, but the next test expects the ports {"Com1",
// "Com2"} and the handsets 201, 202, 203 under the first one. So the two spellings merge into one
// port that keeps the first spelling, and their handsets follow in listed order.
TestPage TwoPorts() {
  return TestPage({{"Com1", {"201", "202"}}, {"COM1", {"203"}}, {"Com2", {"301"}}});
}

// The download case still marks a handset, so its refusal comes from the running download and not
// from an empty selection.
TEST(TestPageTest, StartIsRefusedWithoutMarksOrDuringADownload) {
  using Kind = TestPage::Press::Kind;
  struct Case {
    const char* name;
    bool downloadRuns;
    std::vector<std::size_t> marked;
    Kind kind;
    const char* message;
  };
  // The accepted case marks index 2 before index 0, so marking order alone cannot make a start
  // fail.
  const Case cases[] = {
      {"nothing marked", false, {}, Kind::kRefused, "请选中要测试的点菜机!"},
      {"a download runs", true, {0}, Kind::kRefused, "请先停止下载"},
      {"marked", false, {2, 0}, Kind::kStarted, ""},
  };
  for (const Case& c : cases) {
    // Each case builds a fresh page so that marks from one case never carry into the next.
    TestPage page = TwoPorts();
    for (std::size_t i : c.marked) page.ToggleMark(i);
    const TestPage::Press press = page.PressStart(c.downloadRuns);
    EXPECT_EQ(press.kind, c.kind) << c.name;
    EXPECT_EQ(press.message, c.message) << c.name;
    // Only a started press leaves the page running; both refusals leave it idle.
    EXPECT_EQ(page.Running(), c.kind == Kind::kStarted) << c.name;
    if (c.kind == Kind::kRefused) {
      // The caption is checked only for refusals, since only those raise a message box.
      EXPECT_EQ(press.caption, "系统提示!") << c.name;
    }
  }
}

TEST(TestPageTest, StartTakesTheMarkedHandsetsInTreeOrderAndStopEndsIt) {
  TestPage page = TwoPorts();
  ASSERT_EQ(page.Ports(), (std::vector<std::string>{"Com1", "Com2"}));
  ASSERT_EQ(page.Handsets(), (std::vector<std::string>{"201", "202", "203"}));
  // Marks are set as 2 then 0, yet the start lists 201 before 203: handsets come back in tree
  // order, not in the order they were marked.
  page.ToggleMark(2);
  page.ToggleMark(0);
  const TestPage::Press start = page.PressStart(false);
  EXPECT_EQ(start.port, "Com1");
  EXPECT_EQ(start.handsets, (std::vector<std::string>{"201", "203"}));
  // No other port while it runs.
  page.ChoosePort(1);
  // The choice of port 1 was ignored while the test runs, so the chosen port is still the first.
  EXPECT_EQ(page.ChosenPort(), 0);
  // A second press on the same button stops the running test instead of starting a new one.
  EXPECT_EQ(page.PressStart(false).kind, TestPage::Press::Kind::kStopped);
  EXPECT_FALSE(page.Running());
  page.ChoosePort(1);
  EXPECT_EQ(page.Handsets(), (std::vector<std::string>{"301"}));
  // Choosing another port lists only its handset, and the marks from the old port are gone.
  EXPECT_EQ(page.MarkedCount(), 0);
  // The worker may end a test on its own.
  page.SelectAll(true);
  ASSERT_EQ(page.PressStart(false).kind, TestPage::Press::Kind::kStarted);
  // Finished ends the run without a press, the path the worker takes when a test ends on its own.
  page.Finished();
  EXPECT_FALSE(page.Running());
}

}  // namespace
}  // namespace orvanta::radiohub::ui
