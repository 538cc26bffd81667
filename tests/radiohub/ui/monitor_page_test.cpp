#include "radiohub/ui/monitor_page.h"

#include <gtest/gtest.h>

#include "radiohub/support/stations.h"
#include "support/gbk.h"

namespace orvanta::radiohub::ui {
namespace {

using testing::G;
using testing::StationOf;

TEST(MonitorPageTest, TheViewMenuStartsOnLargeIconsWithItsFourEntries) {
  MonitorPage page({StationOf("Com1", {"201"})});
  const auto& entries = MonitorPage::ViewEntries();
  ASSERT_EQ(entries.size(), 4u);
  const char* const captions[] = {"大图标(&G)", "小图标(&M)", "列表(&L)", "详细信息(&D)"};
  for (std::size_t i = 0; i < entries.size(); ++i) {
    EXPECT_EQ(entries[i].caption, std::string(captions[i]));
    EXPECT_EQ(int(entries[i].mode), int(i));
  }
  EXPECT_EQ(page.Mode(), ViewMode::kLargeIcons);
  page.SetMode(ViewMode::kDetails);
  EXPECT_EQ(page.Mode(), ViewMode::kDetails);
}

TEST(MonitorPageTest, ChoosingAStationShowsItsHandsetsAsTheyAreNow) {
  MonitorPage page({StationOf("Com1", {"201", "202"}), StationOf("com3", {"301"})});
  EXPECT_EQ(page.PortCaptions(), (std::vector<std::string>{"COM1", "COM3"}));
  EXPECT_EQ(page.Station(), 0u);
  ASSERT_EQ(page.Rows().size(), 2u);

  // Station 1 logs a waiter in while station 0 is shown: nothing to write, but it is kept.
  link::TMComDcj third = StationOf("com3", {"301"});
  third.Handsets[0].LoggedIn = '1';
  third.Handsets[0].EmployeeName = G("李娜");
  EXPECT_TRUE(page.Refresh(1, third).empty());
  EXPECT_EQ(page.Rows()[0].number, "201");

  ASSERT_TRUE(page.ChooseStation(1));
  ASSERT_EQ(page.Rows().size(), 1u);
  EXPECT_EQ(page.Rows()[0].number, "301");
  EXPECT_EQ(page.Rows()[0].waiter, "李娜");
  EXPECT_EQ(page.Rows()[0].state, "开机");
  EXPECT_EQ(page.Rows()[0].image, 1);

  // The chosen entry again, or one that does not exist: nothing changes.
  EXPECT_FALSE(page.ChooseStation(1));
  EXPECT_FALSE(page.ChooseStation(2));
  EXPECT_EQ(page.Station(), 1u);

  // Refreshes follow the chosen station only; a port beyond the table is ignored.
  third.Handsets[0].LoggedIn = '0';
  EXPECT_EQ(page.Refresh(1, third).size(), 2u);  // image and state
  EXPECT_EQ(page.Rows()[0].state, "关机");
  EXPECT_TRUE(page.Refresh(0, StationOf("Com1", {"201", "202"})).empty());
  EXPECT_TRUE(page.Refresh(7, third).empty());
}

TEST(MonitorPageTest, WithoutStationsNothingIsChosen) {
  MonitorPage page({});
  EXPECT_TRUE(page.PortCaptions().empty());
  EXPECT_TRUE(page.Rows().empty());
  EXPECT_FALSE(page.ChooseStation(0));
}

TEST(MonitorPageTest, TheDisplayButtonStepsThroughItsThreeStates) {
  struct Step {
    const char* caption;
    bool frameLog;
    bool paused;
  };
  const Step steps[] = {
      {"详细信息", false, false},  // at start: the list, the worker runs
      {"停止", true, false},       // the frame log with the traffic running
      {"图标", true, true},        // the log stands still, the worker paused
      {"详细信息", false, false},  // the list again, the worker resumed
      {"停止", true, false},
  };
  DisplayButton button;
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    if (i > 0) button.Press();
    EXPECT_EQ(button.Caption(), std::string(steps[i].caption)) << i;
    EXPECT_EQ(button.ShowsFrameLog(), steps[i].frameLog) << i;
    EXPECT_EQ(button.WorkerPaused(), steps[i].paused) << i;
  }
}

TEST(MonitorPageTest, FrameLinesAreTakenOnlyWhileTheLogIsShown) {
  MonitorPage page({StationOf("Com1", {"201"})});
  bool clear = false;
  EXPECT_FALSE(page.TakeFrameLine(&clear));
  page.Display().Press();
  EXPECT_TRUE(page.TakeFrameLine(&clear));
  EXPECT_FALSE(clear);
  page.Display().Press();
  page.Display().Press();  // the list again
  EXPECT_FALSE(page.TakeFrameLine(&clear));
}

TEST(MonitorPageTest, TheFrameLogIsClearedWhenItHoldsMoreThan700Lines) {
  FrameLogLines lines;
  for (int i = 1; i <= FrameLogLines::kMaxLines + 1; ++i) {
    ASSERT_FALSE(lines.Add()) << i;
  }
  EXPECT_EQ(lines.Count(), 701);
  EXPECT_TRUE(lines.Add());  // the 702nd finds 701 lines: cleared, then added
  EXPECT_EQ(lines.Count(), 1);
  EXPECT_FALSE(lines.Add());
  EXPECT_EQ(lines.Count(), 2);
}

}  // namespace
}  // namespace orvanta::radiohub::ui
