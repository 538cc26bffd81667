/*
 * Checks that the handset list mirrors one station's handsets and reports only the cells that
 * changed since the last refresh. Choosing a station rebuilds the rows only when its index differs
 * from the current one.
 */
#include "radiohub/ui/handset_list.h"

#include <gtest/gtest.h>

#include "radiohub/support/stations.h"
#include "support/gbk.h"

namespace orvanta::radiohub::ui {
namespace {

using testing::G;
using testing::StationOf;

TEST(HandsetListTest, RowsFollowTheStationAndOnlyChangedCellsAreWritten) {
  link::TMComDcj station = StationOf("Com1", {"201", "202"});
  HandsetList list;
  EXPECT_EQ(HandsetList::Columns()[1].caption, std::string("服务员"));
  EXPECT_EQ(HandsetList::Columns()[1].width, 242);
  ASSERT_TRUE(list.ChooseStation(0, station));
  ASSERT_EQ(list.Rows().size(), 2u);
  EXPECT_EQ(list.Rows()[0].number, "201");
  EXPECT_EQ(list.Rows()[0].state, "关机");
  // Nothing changed since the rows were built, so the refresh reports no cells.
  EXPECT_TRUE(list.Refresh(station).empty());
  station.Handsets[1].LoggedIn = '1';
  station.Handsets[1].EmployeeName = G("张伟");
  const auto changes = list.Refresh(station);
  // Logging in one handset changes three cells, and the first change is in row 1.
  ASSERT_EQ(changes.size(), 3u);
  EXPECT_EQ(changes[0].row, 1u);
  EXPECT_EQ(list.Rows()[1].waiter, "张伟");
  EXPECT_EQ(list.Rows()[1].state, "开机");
  EXPECT_EQ(list.Rows()[1].image, 1);
  EXPECT_TRUE(list.Refresh(station).empty());
  // The station already chosen: nothing is rebuilt.
  EXPECT_FALSE(list.ChooseStation(0, StationOf("Com1", {"209"})));
  EXPECT_EQ(list.Rows()[1].waiter, "张伟");
  // A different index rebuilds the rows even for the same port name.
  EXPECT_TRUE(list.ChooseStation(1, StationOf("Com1", {"209"})));
  EXPECT_EQ(list.Rows().size(), 1u);
}

}  // namespace
}  // namespace orvanta::radiohub::ui
