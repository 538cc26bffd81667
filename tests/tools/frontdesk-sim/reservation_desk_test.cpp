// The stand-in front desk's reservations and query pages, driven by T-files laid out as the
// gateway writes them.
#include "reservation_desk.h"

#include <gtest/gtest.h>

#include <array>

#include "answer_logic.h"
#include "catalogue/file_rows.h"
#include "support/gbk.h"
#include "support/temp_folder.h"
#include "text/gbk_width.h"
#include "text/lines.h"

namespace orvanta::frontdesk {
namespace {

using orvanta::testing::G;
using text::FitWidth;
using Lines = std::vector<std::string>;

constexpr const char* kUid = "PAD-0000042";

// The same T-file builder as in the order tests: the code padded to five columns, device 0001,
// then the lines.
std::string TFile(const char* code, const Lines& lines) {
  Lines all = {FitWidth(code, 5) + "0001"};
  all.insert(all.end(), lines.begin(), lines.end());
  return text::JoinLines(all);
}
// YD: table (5), UID (8); number (10), guest (16), phone (12), kind (8), guests (3), arrival
// (17), remark (40).
std::string Book(const std::string& table, const std::string& number, const std::string& guest,
                 int guests, const std::string& arrival = "2024-01-02 18:00") {
  // Two body lines. Phone, guest kind and remark are fixed, so the search tests can rebuild them
  // through SearchLine.
  return TFile("YD", {FitWidth(table, 5) + FitWidth(kUid, 8),
                      FitWidth(number, 10) + FitWidth(guest, 16) + FitWidth("13800138001", 12) +
                          FitWidth(G("散客"), 8) + FitWidth(std::to_string(guests), 3) +
                          FitWidth(arrival, 17) + FitWidth(G("靠窗"), 40)});
}
// YDHZ: date (10), UID (8); second text (10); first text (12).
std::string Search(const std::string& date, const std::string& first = "",
                   const std::string& second = "") {
  // The second text comes before the first, as the layout above requires. The tests expect an
  // empty date to match any day.
  return TFile("YDHZ",
               {FitWidth(date, 10) + FitWidth(kUid, 8), FitWidth(second, 10), FitWidth(first, 12)});
}
std::string Show(const std::string& table) {
  // THYD asks for the reservation that is held on a table.
  return TFile("THYD", {FitWidth(table, 5) + FitWidth(kUid, 8)});
}
std::string Arrive(const std::string& tableOrNumber) {
  // The YDDD line is "1 " followed by a table or reservation number (8) and the UID, then a blank
  // 25-wide line.
  return TFile("YDDD", {"1 " + FitWidth(tableOrNumber, 8) + FitWidth(kUid, 8), FitWidth("", 25)});
}
std::string Query(const std::string& name, const std::string& day = "2024-01-02") {
  // CHAX body: the page name, the day, and an empty third line.
  return TFile("CHAX", {name, day, ""});
}
std::string Open(const std::string& table, int guests) {
  // KT line: table (5), guests (3), waiter 001 (6), UID (8), two blanks and an empty 6-wide field,
  // then a blank line.
  return TFile("KT", {FitWidth(table, 5) + FitWidth(std::to_string(guests), 3) +
                          FitWidth("001", 6) + FitWidth(kUid, 8) + "  " + FitWidth("", 6),
                      FitWidth("", 25)});
}
// ZZSX with a terminal id asks for the state of every table, one line each.
std::string TableStates() { return TFile("ZZSX", {"ZQE0000042"}); }
// DC: table (8), UID (6), 23 blanks, stamp (9); a line per dish: table (8), code (6), quantity
// (5), tastes (13), set mark (3), method (2), stamp (9), price (9), unit (8), extra charge (9).
std::string Order(const std::string& table,
                  const std::vector<std::pair<std::string, int>>& dishes) {
  Lines lines = {FitWidth(table, 8) + FitWidth(kUid, 6) + std::string(23, ' ') + "02:00:03 "};
  for (const auto& [code, quantity] : dishes) {
    // Every dish line asks for the menu price (-1) and leaves tastes, set mark, unit and extra
    // charge empty.
    lines.push_back(FitWidth(table, 8) + FitWidth(code, 6) + FitWidth(std::to_string(quantity), 5) +
                    FitWidth("", 13) + FitWidth("", 3) + "  " + FitWidth("02:00:03", 9) +
                    FitWidth("-1", 9) + FitWidth("", 8) + FitWidth("", 9));
  }
  return TFile("DC", lines);
}

class ReservationDeskTest : public ::testing::Test {
 protected:
  ReservationDeskTest() {
    // 0201 is a private room in area 02, and it is the table used for the ten-guest reservation.
    const std::array tables = {catalogue::TableRow{"0101", "A01", "01", "0001"},
                               catalogue::TableRow{"0102", "A02", "01", "0001"},
                               catalogue::TableRow{"0201", G("包房1"), "02", "0004"}};
    catalogue::WriteRowFile<catalogue::TableRow>(home.Path(), tables);
    const std::array dishes = {
        catalogue::DishRow{"02001", "02", G("宫保鸡丁"), "38", G("份  份  "), "0", "", "", "", ""},
        catalogue::DishRow{"05001", "05", G("米饭"), "2", G("碗  碗  "), "0", "", "", "", ""}};
    catalogue::WriteRowFile<catalogue::DishRow>(home.Path(), dishes);
    // The desk's logic comes from InstallAnswerLogic alone, and no separate order logic is
    // installed.
    InstallAnswerLogic(desk);
  }

  Lines Answer(const std::string& tFile) {
    std::string what;
    return text::SplitLinesCopy(desk.Answer(tFile, &what));
  }
  std::string Status(const std::string& tFile) {
    const Lines lines = Answer(tFile);
    return lines.size() >= 2 ? lines[1] : "";
  }
  // The state text the table-state answer gives the table.
  std::string StateOf(const std::string& table) {
    for (const std::string& line : Answer(TableStates())) {
      // Each state line starts with the four-character table code, so the state is the trimmed
      // rest after position 4.
      if (line.starts_with(table)) return std::string(text::Trim(line.substr(4)));
    }
    return "";
  }

  orvanta::testing::TempFolder home;
  FrontDesk desk{home.Path(), {}};
};

std::string SearchLine(const std::string& number, const std::string& guest, int guests,
                       const std::string& table, const char* arrived) {
  // Search result line: the YD fields plus table (5) and an arrived flag (2) placed before the
  // remark.
  return FitWidth(number, 10) + FitWidth(guest, 16) + FitWidth("13800138001", 12) +
         FitWidth(G("散客"), 8) + FitWidth(std::to_string(guests), 3) +
         FitWidth("2024-01-02 18:00", 17) + FitWidth(table, 5) + FitWidth(arrived, 2) +
         FitWidth(G("靠窗"), 40);
}

TEST_F(ReservationDeskTest, ANewReservationReservesItsTableAndShowsInTheSearch) {
  EXPECT_EQ(Answer(Book("0101", "R1", G("孙建国"), 6)),
            (Lines{"YD   0001", G("预订成功，预订号R1")}));
  EXPECT_EQ(StateOf("0101"), G("预定"));
  // With no number given, the desk assigns YD1. Its arrival on 2024-01-03 keeps it out of the
  // 20240102 search.
  EXPECT_EQ(Status(Book("", "", G("周丽"), 2, "2024-01-03 12:00")), G("预订成功，预订号YD1"));

  const Lines day = {"YDHZ 0001", G("共1条预订 总人数6"),
                     SearchLine("R1", G("孙建国"), 6, "0101", "0")};
  EXPECT_EQ(Answer(Search("20240102")), day);
  EXPECT_EQ(Answer(Search("20240102", G("孙"), "138")), day);
  EXPECT_EQ(Answer(Search("20240102", G("周"))), (Lines{"YDHZ 0001", G("共0条预订 总人数0")}));
  // An empty date lists both reservations: the header, the summary and two lines.
  EXPECT_EQ(Answer(Search("")).size(), 4u);  // any day
}

TEST_F(ReservationDeskTest, ReservationsTheFrontDeskRefuses) {
  Answer(Book("0101", "R1", G("孙建国"), 6));
  Answer(Open("0102", 2));
  const std::pair<std::string, std::string> cases[] = {
      {Book("0999", "R2", G("周丽"), 2), G("桌台不存在：0999")},
      {Book("0102", "R2", G("周丽"), 2), G("桌台已开台，不能预订")},
      {Book("0101", "R2", G("周丽"), 2), G("桌台已有预订")},
      {Book("0201", "R1", G("周丽"), 2), G("预订号已存在：R1")},
      {Book("0201", "R2", "", 2), G("请输入客人姓名")}};
  for (const auto& [tFile, status] : cases) EXPECT_EQ(Status(tFile), status);
  // None of the refused bookings reserved 0201, so it is still free.
  EXPECT_EQ(StateOf("0201"), G("空闲"));
}

TEST_F(ReservationDeskTest, TheGuestsArrivalOpensTheTable) {
  Answer(Book("0101", "R1", G("孙建国"), 6));
  const Lines shown = Answer(Show("0101"));
  // Answer lines: header, guest, phone, one unchecked line, arrival and guests.
  ASSERT_EQ(shown.size(), 6u);
  EXPECT_EQ(shown[1], G("孙建国"));
  EXPECT_EQ(shown[2], "13800138001");
  EXPECT_EQ(shown[4], "2024-01-02 18:00");
  EXPECT_EQ(shown[5], "6");

  EXPECT_EQ(Status(Arrive("0101")), G("预定抵达成功，桌台[0101]已开台"));
  EXPECT_EQ(StateOf("0101"), G("开台"));
  EXPECT_EQ(Answer(Search("20240102")).at(2), SearchLine("R1", G("孙建国"), 6, "0101", "1"));
  EXPECT_EQ(Answer(Show("0101")), (Lines{"THYD 0001", G("该桌台没有预订")}));
  // After arrival the table has no reservation. The not-found message and the key come back as two
  // separate lines.
  EXPECT_EQ(Answer(Arrive("0101")), (Lines{"YDDD 0001", G("没有找到预订："), "0101"}));
  // Looked up by number, the reservation is reported as already arrived.
  EXPECT_EQ(Status(Arrive("R1")), G("预订的客人已经到店"));
}

TEST_F(ReservationDeskTest, ArrivalByReservationNumber) {
  Answer(Book("0201", "R7", G("吴海涛"), 10));
  EXPECT_EQ(Status(Arrive("R7")), G("预定抵达成功，桌台[0201]已开台"));
  Answer(Book("", "R8", G("周丽"), 2));
  // R8 has no table, so its arrival cannot open one.
  EXPECT_EQ(Status(Arrive("R8")), G("预订没有安排桌台"));
}

TEST_F(ReservationDeskTest, QueryPagesOfTheDay) {
  Answer(Book("0101", "R1", G("孙建国"), 6));
  Answer(Book("0201", "R2", G("吴海涛"), 10));
  Answer(Arrive("R2"));
  Answer(Open("0102", 3));
  // The order on 0102 comes to 2 x 38 + 3 x 2 = 82.
  EXPECT_NE(Status(Order("0102", {{"02001", 2}, {"05001", 3}})).find(G("成功")), std::string::npos);
  // Date, tables, in use, free, reserved, guests seated, reservations, arrived, takings.
  EXPECT_EQ(Answer(Query("Overview.htm")),
            (Lines{"CHAX 0001", "2024-01-02", "3", "2", "0", "1", "13", "2", "1", "82"}));
  EXPECT_EQ(Answer(Query("takings")),
            (Lines{"CHAX 0001", "A02        2" + G("道菜 82元"), G("合计 82元")}));
  // Only tables in use are listed. 0201 was opened by arrival, so no waiter is shown after its
  // label.
  EXPECT_EQ(Answer(Query("tables")), (Lines{"CHAX 0001", "A02        3" + G("人 服务员") + "001",
                                            FitWidth(G("包房1"), 10) + " 10" + G("人 服务员")}));
  EXPECT_EQ(Answer(Query("reservations")),
            (Lines{"CHAX 0001", "2024-01-02 18:00 " + G("孙建国 6人 0101"),
                   "2024-01-02 18:00 " + G("吴海涛 10人 0201 已到店")}));
  EXPECT_EQ(Answer(Query("reservations", "2024-01-05")), (Lines{"CHAX 0001", G("当天没有预订")}));
  // An unknown page name is refused with a message that includes the name.
  EXPECT_EQ(Status(Query("bills")), G("前台没有这个查询：bills"));
}

}  // namespace
}  // namespace orvanta::frontdesk
