/*
 * Checks how the station and handset text files become the station table that the link engine
 * polls. Handsets are matched to stations by the station's first word, and unusable handset lines
 * are reported as problems, not loaded. Port names and the restaurant name are read from single
 * lines.
 */
#include "radiohub/translate/station_files.h"

#include <gtest/gtest.h>

#include "support/gbk.h"
#include "support/temp_folder.h"

namespace orvanta::radiohub::translate {
namespace {

using testing::G;

// Lists a station's handset numbers in table order, for comparing with expectations.
std::vector<std::string> Numbers(const link::TMComDcj& station) {
  std::vector<std::string> numbers;
  for (const link::TDcjXx& h : station.Handsets) numbers.push_back(h.MachineNo);
  return numbers;
}

TEST(StationFiles, BuildsTheStationTableInFileOrder) {
  orvanta::testing::TempFolder home;
  home.Write("txt/基站.Txt", "1 Com1\r\nA  COM12 \r\n\r\n3 Com3\r\n");
  // 231 a joins station A because station keys match regardless of case. 203 names station 2,
  // which the station file lacks, so it joins no station and is not counted among the problems.
  home.Write("txt/点菜机.TXT", "201 1\r\n231 a\r\n202  1\r\n203 2\r\n999 1\r\n000 1\r\n232 A\r\n");
  const platform::Loaded<StationTable> loaded = LoadStations(home.Path());
  ASSERT_TRUE(loaded) << loaded.Reason();
  const StationTable& table = loaded.Value();
  // The blank line adds no station, so three lines give three stations.
  ASSERT_EQ(table.stations.size(), 3u);
  EXPECT_EQ(table.stations[0].PortName, "Com1");
  EXPECT_EQ(Numbers(table.stations[0]), (std::vector<std::string>{"201", "202"}));
  EXPECT_EQ(table.stations[1].PortName, "COM12");
  EXPECT_EQ(Numbers(table.stations[1]), (std::vector<std::string>{"231", "232"}));
  EXPECT_TRUE(table.stations[2].Handsets.empty());
  // A loaded handset starts logged out.
  EXPECT_EQ(table.stations[0].Handsets[0].LoggedIn, '0');
  // 999 and 000 cannot be addressed on the wire.
  EXPECT_EQ(table.problems.size(), 2u);
}

// The station file alone is not enough: the result is false, its reason names the missing handset
// file, and ValueOr gives an empty table.
TEST(StationFiles, EitherFileMissingLeavesNoStations) {
  orvanta::testing::TempFolder home;
  home.Write("txt/基站.Txt", "1 Com1\r\n");
  const platform::Loaded<StationTable> table = LoadStations(home.Path());
  EXPECT_TRUE(table.ValueOr({}).stations.empty());
  EXPECT_FALSE(table);
  EXPECT_NE(table.Reason().find("cannot read 点菜机.Txt"), std::string::npos);
}

TEST(StationFiles, PortNameIsTheLastWord) {
  EXPECT_EQ(StationPortName("1 Com1"), "Com1");
  EXPECT_EQ(StationPortName("1Com1"), "Com1");
  EXPECT_EQ(StationPortName("2   Com10   "), "Com10");
  // A line holding only the station number has no port word and gives an empty name.
  EXPECT_EQ(StationPortName("1"), "");
}

TEST(StationFiles, RestaurantNameIsTheFirstLine) {
  orvanta::testing::TempFolder home;
  // Without the name file ReadRestaurant gives nothing. With it, only the first line counts,
  // trimmed of surrounding blanks.
  EXPECT_FALSE(ReadRestaurant(home.Path()));
  home.Write("txt/酒店名称.Txt", G(" 悦和轩中餐厅 ") + "\r\nsecond\r\n");
  EXPECT_EQ(ReadRestaurant(home.Path()).value_or("?"), G("悦和轩中餐厅"));
}

}  // namespace
}  // namespace orvanta::radiohub::translate
