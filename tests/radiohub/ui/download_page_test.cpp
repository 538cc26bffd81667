/*
 * Checks the download page's state without a window: the port list built from the stations, marks
 * on the chosen port's handsets, the table boxes, and the start button. PressStart returns a Start
 * telling the caller whether to begin, stop or show a refusal with its caption and message. While
 * a download runs, the button caption changes and the port box is locked until Finished.
 */
#include "radiohub/ui/download_page.h"

#include <gtest/gtest.h>

namespace orvanta::radiohub::ui {
namespace {

DownloadPage Page() {
  // COM1 differs from Com1 only in case, so its handset joins the first port's list and only the
  // spelling first seen is listed.
  return DownloadPage({{"Com1", {"201", "202"}}, {"COM1", {"203"}}, {"Com2", {"211"}}});
}

TEST(DownloadPageTest, PortsTreeAndMarks) {
  DownloadPage page = Page();
  EXPECT_EQ(page.Ports(), (std::vector<std::string>{"Com1", "Com2"}));  // COM1 follows Com1
  EXPECT_EQ(page.Handsets(), (std::vector<std::string>{"201", "202", "203"}));
  page.ToggleMark(1);
  EXPECT_EQ(page.MarkedCount(), 1);
  page.SelectAll(true);
  EXPECT_EQ(page.MarkedCount(), 3);
  // Choosing another port replaces the handset list and clears every mark.
  page.ChoosePort(1);
  EXPECT_EQ(page.Handsets(), (std::vector<std::string>{"211"}));
  EXPECT_EQ(page.MarkedCount(), 0);
  EXPECT_FALSE(page.AllSelected());
  // Every table box starts ticked.
  for (int tag : DownloadPage::BoxTags()) EXPECT_TRUE(page.Box(tag));
}

TEST(DownloadPageTest, StartingIsRefusedWithTheWindowsMessages) {
  struct Case {
    const char* name;
    bool testRuns;
    bool mark;
    bool boxes;
    const char* message;
  } cases[] = {
      {"a test runs", true, true, true, "请先停止测试!"},
      {"no handset", false, false, true, "请选中要接收的点菜机!"},
      {"no table", false, true, false, "请选中需要下载的内容!"},
  };
  // The checks run in order: a running test refuses even with a mark and boxes, then no marked
  // handset, then no ticked box. Each refusal uses the same caption and nothing starts.
  for (const Case& c : cases) {
    DownloadPage page = Page();
    if (c.mark) page.ToggleMark(0);
    if (!c.boxes) {
      for (int tag : DownloadPage::BoxTags()) page.SetBox(tag, false);
    }
    const DownloadPage::Start start = page.PressStart(c.testRuns);
    EXPECT_EQ(start.kind, DownloadPage::Start::Kind::kRefused) << c.name;
    EXPECT_EQ(start.message, c.message);
    EXPECT_EQ(start.caption, "系统提示!");
    EXPECT_FALSE(page.Running());
  }
}

TEST(DownloadPageTest, StartStopAndProgress) {
  DownloadPage page = Page();
  page.ToggleMark(2);
  page.ToggleMark(0);
  // Only box 505 stays ticked, which yields tables 5 and 6.
  for (int tag : DownloadPage::BoxTags()) page.SetBox(tag, tag == 505);
  page.SetStatus(201, "old");
  const DownloadPage::Start start = page.PressStart(false);
  ASSERT_EQ(start.kind, DownloadPage::Start::Kind::kStarted);
  EXPECT_EQ(start.port, "Com1");
  EXPECT_EQ(start.handsets, (std::vector<std::string>{"201", "203"}));  // in tree order
  EXPECT_EQ(start.tables, (std::vector<int>{5, 6}));  // 菜品套餐 and its contents
  // Starting clears the old statuses.
  EXPECT_EQ(page.Statuses()[0], "");
  EXPECT_EQ(page.ButtonCaption(), "停止\n下传");
  EXPECT_FALSE(page.PortBoxEnabled());
  page.ChoosePort(1);  // the port box is off while it runs
  EXPECT_EQ(page.ChosenPort(), 0);
  page.SetStatus(203, "正准备下载");
  EXPECT_EQ(page.Statuses()[2], "正准备下载");
  // A second press while running only asks to stop. Finished then restores the caption and the
  // port box.
  EXPECT_EQ(page.PressStart(false).kind, DownloadPage::Start::Kind::kStopRequested);
  page.Finished();
  EXPECT_EQ(page.ButtonCaption(), "开始\n下传");
  EXPECT_TRUE(page.PortBoxEnabled());
}

}  // namespace
}  // namespace orvanta::radiohub::ui
