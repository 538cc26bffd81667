// The front desk's side of dish ordering: what each code books in the consumption book, and what
// it refuses without changing anything.
#include "order_desk.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "answer_logic.h"
#include "catalogue/file_rows.h"
#include "support/gbk.h"
#include "support/temp_folder.h"
#include "text/gbk_width.h"
#include "text/lines.h"

namespace orvanta::frontdesk {
namespace {

using orvanta::testing::G;
using orvanta::testing::TempFolder;
using text::Currency;
using text::FitWidth;
using Lines = std::vector<std::string>;

// The pad UID that goes into the order header and into the cancel, free, print and notice lines.
constexpr const char* kUid = "PAD-0000042";

// Builds a T-file: a header made of the code padded to five columns plus device 0001, then the
// given lines, joined by text::JoinLines.
std::string TFile(const char* code, const Lines& lines) {
  Lines all = {FitWidth(code, 5) + "0001"};
  all.insert(all.end(), lines.begin(), lines.end());
  return text::JoinLines(all);
}

// A dish line of DC as the gateway writes it: table (8), code (6), quantity (5), tastes (13), set
// mark (3), method (2), stamp (9), price (9), unit (8), extra charge (9); longer tastes follow.
struct Dish {
  std::string code;
  std::string quantity = "1";
  std::string tastes = "";
  // Empty for a plain dish. "S" marks a set head, and a set id such as "01" marks a member of that
  // set.
  std::string mark = "";
  // With "-1" the booked price comes from the menu: 38 for 02001, and 88 for 02009 in its extra
  // unit. A given price such as 388 is kept for the free-name dish.
  std::string price = "-1";
  std::string unit = "";
  std::string extra = "";
};

// The fixed columns add up to 8+6+5+13+3+2+9+9+8+9 = 72 characters. The method column is always
// two blanks and the stamp is always 02:00:03.
std::string DishLine(const std::string& table, const Dish& d) {
  std::string line = FitWidth(table, 8) + FitWidth(d.code, 6) + FitWidth(d.quantity, 5) +
                     FitWidth(d.tastes, 13) + FitWidth(d.mark, 3) + "  " + FitWidth("02:00:03", 9) +
                     FitWidth(d.price, 9) + FitWidth(d.unit, 8) + FitWidth(d.extra, 9);
  // Tastes of 14 bytes or more cannot fit the 13-wide column, so the full text is appended after a
  // blank. The tests expect the booked tastes to be this whole text.
  if (d.tastes.size() >= 14) line += " " + d.tastes;
  return line;
}

std::string Order(const std::string& table, const std::vector<Dish>& dishes) {
  // Order header: table (8), UID (6), 23 blanks, then the stamp and a trailing blank.
  Lines lines = {FitWidth(table, 8) + FitWidth(kUid, 6) + std::string(23, ' ') + "02:00:03 "};
  for (const Dish& d : dishes) lines.push_back(DishLine(table, d));
  return TFile("DC", lines);
}

// TC line: table (8), dish code or line id (11), negative quantity (9), 5 blanks, an empty 11-wide
// field, UID (8) and stamp.
std::string Cancel(const std::string& table, const std::string& ref, const std::string& negated) {
  return TFile("TC", {FitWidth(table, 8) + FitWidth(ref, 11) + FitWidth(negated, 9) +
                      std::string(5, ' ') + FitWidth("", 11) + FitWidth(kUid, 8) + "02:00:04"});
}

class OrderDeskTest : public ::testing::Test {
 protected:
  OrderDeskTest() {
    // Builds a menu row in category 02. The unit field holds the same unit name twice, each padded
    // to four columns.
    auto dish = [](const char* code, const char* name, const char* price, const char* unit,
                   const char* flags) {
      catalogue::DishRow row;
      row.code = code;
      row.category = "02";
      row.name = G(name);
      row.price = price;
      row.unit = FitWidth(G(unit), 4) + FitWidth(G(unit), 4);
      row.flags = flags;
      return row;
    };
    const std::array dishes = {
        dish("02001", "宫保鸡丁", "38", "份", "4"),  dish("02002", "鱼香肉丝", "32", "份", "0"),
        dish("02009", "北京烤鸭", "168", "只", "0"), dish("03001", "鲈鱼", "68", "斤", "1"),
        dish("05001", "米饭", "2", "碗", "0"),       dish("09001", "商务套餐", "58", "份", "0")};
    // The catalogue files go into the home folder before any logic is installed, because
    // LoadRestaurantMenu reads them from there.
    catalogue::WriteRowFile<catalogue::DishRow>(home.Path(), dishes);
    // Gives 02009 a second unit priced 88, which the extra-unit order case uses.
    const std::array units = {catalogue::ExtraUnitRow{"02009", G("半只"), "88", ""}};
    catalogue::WriteRowFile<catalogue::ExtraUnitRow>(home.Path(), units);
    const std::array sets = {catalogue::SetHeaderRow{"01", G("商务套餐"), "S"}};
    catalogue::WriteRowFile<catalogue::SetHeaderRow>(home.Path(), sets);
    // Set 01 holds 02001 and 02002 in group 01, and 05001 in group 02 with its own unit. 02009 is
    // outside it, which the refusal case relies on.
    const std::array contents = {
        catalogue::SetContentRow{"01", "02001", "1", "0", "", "01", "1"},
        catalogue::SetContentRow{"01", "02002", "1", "0", "", "01", "1"},
        catalogue::SetContentRow{"01", "05001", "1", "0", G("碗"), "02", ""}};
    catalogue::WriteRowFile<catalogue::SetContentRow>(home.Path(), contents);
    const std::array tables = {catalogue::TableRow{"0101", "A01", "01", "0001"},
                               catalogue::TableRow{"0102", "A02", "01", "0001"},
                               catalogue::TableRow{"0103", "A03", "01", "0001"}};
    catalogue::WriteRowFile<catalogue::TableRow>(home.Path(), tables);

    // The order logic is installed on the very table and consumption books that InstallAnswerLogic
    // returned, so answers from both sets of logic see one state.
    books = InstallAnswerLogic(desk);
    // The clock is fixed, so every booked line gets time 12:30:05. The printer callback keeps the
    // last slip in printed.
    InstallOrderLogic(
        desk, books.tables, books.consumption, LoadRestaurantMenu(home.Path()),
        [] { return platform::LocalTime{2024, 1, 2, 12, 30, 5}; },
        [this](const Lines& slip) { printed = slip; });
    // Opens table 0101 for four guests with waiter 001, so each order test starts on an open
    // table. 0102 and 0103 stay closed.
    Status(TFile("KT", {FitWidth("0101", 5) + FitWidth("4", 3) + FitWidth("001", 6) +
                            FitWidth(kUid, 8) + "  " + "  2  2",
                        ""}));
  }

  // The status line (second line) of the answer.
  std::string Status(const std::string& tFile) {
    std::string what;
    const Lines lines = text::SplitLinesCopy(desk.Answer(tFile, &what));
    EXPECT_GE(lines.size(), 2u);
    // Returns an empty status instead of indexing past a short answer; the EXPECT above has
    // already flagged it.
    return lines.size() >= 2 ? lines[1] : "";
  }

  const std::vector<ConsumptionLine>& Book(const char* table = "0101") {
    return books.consumption->Lines(table);
  }

  TempFolder home;
  // No canned folder, so every code is answered by the installed logic.
  FrontDesk desk{home.Path(), {}};
  FrontDeskBooks books;
  Lines printed;
};

TEST_F(OrderDeskTest, OrderIsBookedLineByLine) {
  EXPECT_EQ(Status(Order("0101", {{"02001", "2", G("不辣,微辣")},
                                  {"02009", "1", "", "", "-1", G("半只")},
                                  {"03001", "1.5", "", "", "68", "", "5"}})),
            G("点菜成功"));
  const std::vector<ConsumptionLine>& lines = Book();
  ASSERT_EQ(lines.size(), 3u);
  // Line ids run L1, L2, … in booking order. The cancel, served, free and weigh tests refer to
  // lines by these ids.
  EXPECT_EQ(lines[0].id, "L1");
  EXPECT_EQ(lines[0].name, G("宫保鸡丁"));
  EXPECT_EQ(lines[0].ordered, Currency::FromWhole(2));
  EXPECT_EQ(lines[0].unit, G("份"));
  EXPECT_EQ(lines[0].price, Currency::FromWhole(38));
  EXPECT_EQ(lines[0].tastes, G("不辣,微辣"));
  EXPECT_EQ(lines[0].device, "0001");
  EXPECT_EQ(lines[0].waiter, "001");
  // The stamp is copied from the dish line, while time comes from the fixed clock.
  EXPECT_EQ(lines[0].stamp, "02:00:03");
  EXPECT_EQ(lines[0].time, "12:30:05");
  EXPECT_EQ(lines[1].unit, G("半只"));
  EXPECT_EQ(lines[1].price, Currency::FromWhole(88)) << "the extra unit's price";
  EXPECT_TRUE(lines[2].weighed);
  EXPECT_EQ(lines[2].extraCharge, Currency::FromWhole(5));
  // 2 x 38 + 88 + 1.5 x 68 + 5
  EXPECT_EQ(books.consumption->Total("0101"), Currency::FromWhole(271));
}

TEST_F(OrderDeskTest, LongTastesAndTheFreeNameDish) {
  const std::string tastes = G("加麻加辣少油多葱花");  // 18 bytes: the whole text follows
  EXPECT_EQ(
      Status(Order("0101", {{"02001", "1", tastes}, {"99999", "1", G("清蒸东星斑"), "", "388"}})),
      G("点菜成功"));
  ASSERT_EQ(Book().size(), 2u);
  EXPECT_EQ(Book()[0].tastes, tastes);
  EXPECT_EQ(Book()[1].name, G("清蒸东星斑"));
  EXPECT_EQ(Book()[1].price, Currency::FromWhole(388));
}

TEST_F(OrderDeskTest, SetMembersJoinTheirHead) {
  EXPECT_EQ(Status(Order("0101", {{"09001", "1", "", "S"},
                                  {"02002", "1", "", "01", "0"},
                                  {"05001", "1", "", "01", "0"}})),
            G("点菜成功"));
  const std::vector<ConsumptionLine>& lines = Book();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_TRUE(lines[0].isSetHead);
  EXPECT_EQ(lines[1].setHead, lines[0].id);
  EXPECT_EQ(lines[2].setHead, lines[0].id);
  EXPECT_EQ(lines[2].unit, G("碗"));
  // Only the head's 58 counts toward the total, because the members are ordered with price 0.
  EXPECT_EQ(books.consumption->Total("0101"), Currency::FromWhole(58));

  // Without the head line the members are still the set's.
  EXPECT_EQ(Status(Order("0101", {{"02001", "1", "", "01", "0"}})), G("点菜成功"));
  EXPECT_EQ(Book().back().setId, "01");
  EXPECT_EQ(Book().back().setHead, "");
}

TEST_F(OrderDeskTest, RefusedOrdersBookNothing) {
  struct Case {
    const char* name;
    std::string tFile;
    std::string status;
  };
  // The cases share one fixture with 0101 open and empty. The book must therefore stay empty after
  // each refusal. The "after a good one" case shows that the whole order is refused, with no
  // partial booking.
  const Case cases[] = {
      {"table not open", Order("0102", {{"02001"}}), G("桌台[A02]未开台")},
      {"unknown table", Order("0999", {{"02001"}}), G("桌台不存在：0999")},
      {"unknown dish after a good one", Order("0101", {{"02001"}, {"77777"}}),
       G("菜品不存在：77777")},
      {"unit the dish is not sold in", Order("0101", {{"02001", "1", "", "", "-1", G("半只")}}),
       G("菜品[宫保鸡丁]没有单位：") + G("半只")},
      {"set member outside the set",
       Order("0101", {{"09001", "1", "", "S"}, {"02009", "1", "", "01"}}),
       G("套餐[商务套餐]不含菜品：02009")},
      {"zero quantity", Order("0101", {{"02001", "0"}}), G("数量不正确：02001 0")},
      {"free-name dish without a name", Order("0101", {{"99999", "1", "", "", "10"}}),
       G("自定义菜品没有菜名")},
      {"no dish lines", TFile("DC", {FitWidth("0101", 8)}), G("没有点菜")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Status(c.tFile), c.status);
    EXPECT_TRUE(Book().empty());
  }
}

TEST_F(OrderDeskTest, CancellingTakesFromTheNewestLinesAndNeverMoreThanOrdered) {
  // The book now holds L1 02001 x2, L2 05001 x1 and L3 02001 x1, which makes three of 02001 in
  // all.
  Status(Order("0101", {{"02001", "2"}, {"05001", "1"}}));
  Status(Order("0101", {{"02001", "1"}}));
  // Cancelling 4 exceeds the 3 ordered, so the refusal leaves every line untouched.
  EXPECT_EQ(Status(Cancel("0101", "02001", "-4")), G("退菜数量超过点菜数量：") + G("宫保鸡丁"));
  EXPECT_EQ(Book()[0].cancelled, Currency());
  // The 1.5 is taken from the newest line first: 1 from L3, then 0.5 from L1. Currency stores 0.5
  // as 5000 units, so one whole is 10000.
  EXPECT_EQ(Status(Cancel("0101", "02001", "-1.5")), G("退菜成功"));
  EXPECT_EQ(Book()[2].cancelled, Currency::FromWhole(1));
  EXPECT_EQ(Book()[0].cancelled, Currency::FromUnits(5000));
  // Cancels by line id rather than by dish code; this empties L2.
  EXPECT_EQ(Status(Cancel("0101", "L2", "-1")), G("退菜成功")) << "by line id";
  EXPECT_EQ(Book()[1].Remaining(), Currency());
  EXPECT_EQ(Status(Cancel("0101", "L2", "-1")), G("退菜数量超过点菜数量：") + G("米饭"));
  EXPECT_EQ(Status(Cancel("0101", "08001", "-1")), G("没有这道菜：08001"));
  // The quantity must be negative, so a positive one is refused.
  EXPECT_EQ(Status(Cancel("0101", "02001", "2")), G("退菜数量不正确：2"));
  // 1.5 x 38 left
  EXPECT_EQ(books.consumption->Total("0101"), Currency::FromWhole(57));
}

TEST_F(OrderDeskTest, CancellingASetCancelsItsMembers) {
  // A set head and one member are booked. Cancelling the head by its code is expected to zero the
  // member's remaining quantity too.
  Status(Order("0101", {{"09001", "1", "", "S"}, {"02002", "1", "", "01", "0"}}));
  EXPECT_EQ(Status(Cancel("0101", "09001", "-1")), G("退菜成功"));
  EXPECT_EQ(Book()[1].Remaining(), Currency());
}

TEST_F(OrderDeskTest, KitchenNoticesAreRecorded) {
  Status(Order("0101", {{"02001"}, {"05001"}}));
  EXPECT_EQ(Status(TFile("CPCC", {FitWidth("0101", 8) + FitWidth("02001", 8), G("快点")})),
            G("催菜成功"));
  EXPECT_EQ(Book()[0].hastened, 1);
  EXPECT_EQ(Book()[0].notice, G("快点"));
  // ZZCC hastens every line on the table, so L1 reaches 2 and L2 reaches 1.
  EXPECT_EQ(Status(TFile("ZZCC", {FitWidth("0101", 8) + FitWidth(kUid, 8), G("整桌催")})),
            G("整桌催菜成功"));
  EXPECT_EQ(Book()[0].hastened, 2);
  EXPECT_EQ(Book()[1].hastened, 1);
  // GT marks L2 as served, and a second GT on the same line is refused by name.
  EXPECT_EQ(Status(TFile("GT", {FitWidth("0101", 8) + FitWidth("L2", 8)})), G("划菜成功"));
  EXPECT_TRUE(Book()[1].served);
  EXPECT_EQ(Status(TFile("GT", {FitWidth("0101", 8) + FitWidth("L2", 8)})),
            G("该菜已划过：") + G("米饭"));
  // TPJS refers to the line by an id in a 10-wide field.
  EXPECT_EQ(Status(TFile("TPJS", {FitWidth("0101", 8) + FitWidth("L1", 10)})), G("停止计时成功"));
  EXPECT_TRUE(Book()[0].timingStopped);
  EXPECT_EQ(Status(TFile("CPCC", {FitWidth("0101", 8) + FitWidth("08001", 8), ""})),
            G("没有这道菜：08001"));
}

TEST_F(OrderDeskTest, WeightIsConfirmedForWeighedDishesOnly) {
  Status(Order("0101", {{"03001", "1"}, {"02001"}}));
  auto weigh = [](const std::string& ref, const std::string& weight) {
    // ZLQR line: table (8), dish code or line id (22), weight (8).
    return TFile("ZLQR", {FitWidth("0101", 8) + FitWidth(ref, 22) + FitWidth(weight, 8)});
  };
  EXPECT_EQ(Status(weigh("03001", "1.35")), G("重量确认完成"));
  // The weight 1.35 becomes 13500 units and replaces the ordered quantity.
  EXPECT_EQ(Book()[0].ordered, Currency::FromUnits(13500));
  EXPECT_TRUE(Book()[0].weightConfirmed);
  EXPECT_EQ(Status(weigh("L2", "1")), G("不是称重菜品：") + G("宫保鸡丁"));
  EXPECT_EQ(Status(weigh("03001", "0")), G("重量不正确：0"));
}

TEST_F(OrderDeskTest, FreeDishesInBothLayouts) {
  Status(Order("0101", {{"02001", "2"}}));
  // Long ZS layout: table (8), dish (11), quantity 1.0000 (9), 5 blanks, an empty 11-wide field,
  // UID (8).
  const std::string longLayout = FitWidth("0101", 8) + FitWidth("02001", 11) +
                                 FitWidth("1.0000", 9) + std::string(5, ' ') + FitWidth("", 11) +
                                 FitWidth(kUid, 8);
  EXPECT_EQ(Status(TFile("ZS", {longLayout})), G("赠送成功"));
  EXPECT_EQ(Book()[0].free, Currency::FromWhole(1));
  EXPECT_EQ(Status(TFile("ZS", {longLayout})), G("赠送成功"));
  // Both of the 2 ordered are already free, so a third is refused. With L1 fully free the table
  // total drops to zero.
  EXPECT_EQ(Status(TFile("ZS", {longLayout})), G("赠送数量超过点菜数量：") + G("宫保鸡丁"));
  EXPECT_EQ(books.consumption->Total("0101"), Currency());

  Status(Order("0101", {{"05001", "3"}}));
  // The short layout gives the whole line: table (8), dish (6), line (5), waiter (6).
  EXPECT_EQ(Status(TFile("ZS", {FitWidth("0101", 8) + FitWidth("05001", 6) + FitWidth("L2", 5) +
                                FitWidth("001", 6)})),
            G("赠送成功"));
  EXPECT_EQ(Book()[1].free, Currency::FromWhole(3));
}

TEST_F(OrderDeskTest, PrintingTheBillAndTheOrderList) {
  // Asked before anything is ordered, the bill is refused for the empty table.
  EXPECT_EQ(Status(TFile("DJZD", {FitWidth("0101", 8) + FitWidth(kUid, 8)})),
            G("桌台[A01]没有消费"));
  Status(Order("0101", {{"02001", "2", G("不辣")}, {"05001", "1"}}));
  EXPECT_EQ(Status(TFile("DJZD", {FitWidth("0101", 8) + FitWidth(kUid, 8)})),
            G("账单已打印：桌台[A01]合计78元"));
  EXPECT_EQ(Status(TFile("DKYD", {FitWidth("0101", 8) + FitWidth(kUid, 8)})),
            G("客单已打印：桌台[A01]共2项，合计78元"));
  // The order list prints four lines: the dish lines at 1 and 2 and the total at 3.
  ASSERT_EQ(printed.size(), 4u);
  EXPECT_EQ(printed[1],
            FitWidth(G("宫保鸡丁"), 20) + " 2" + G("份") + " (" + G("不辣") + ")  76" + G("元"));
  EXPECT_EQ(printed[3], G("合计 78元"));
}

TEST_F(OrderDeskTest, MovedTableTakesItsDishesAndAClearedOneDropsThem) {
  Status(Order("0101", {{"02001", "1"}}));
  // HT line: source table (8), target table (8), UID (8). The dishes move with the table.
  EXPECT_EQ(Status(TFile("HT", {FitWidth("0101", 8) + FitWidth("0103", 8) + FitWidth(kUid, 8)})),
            G("换台成功"));
  EXPECT_TRUE(Book("0101").empty());
  ASSERT_EQ(Book("0103").size(), 1u);
  // TKT clears the table and drops its consumption lines.
  EXPECT_EQ(Status(TFile("TKT", {FitWidth("0103", 8)})), G("清台成功"));
  EXPECT_TRUE(Book("0103").empty());
}

TEST(ConsumptionBookDump, OneLineOfTextPerConsumptionLine) {
  ConsumptionBook book;
  ConsumptionLine line;
  line.code = "02001";
  line.name = G("宫保鸡丁");
  line.ordered = Currency::FromWhole(2);
  line.unit = G("份");
  line.price = Currency::FromWhole(38);
  // Add assigns the id L1, which shows in the dump.
  book.Add("0101", line);
  // The dump has tab-separated fields in a fixed order: table, id, code, name, quantity, two zero
  // counts, unit and price. Empty fields are left blank, and the line ends with a newline.
  EXPECT_EQ(book.Dump(), "0101\tL1\t02001\t宫保鸡丁\t2\t0\t0\t份\t38\t0\t\t\t\t\t\t0\t0\n");
}

}  // namespace
}  // namespace orvanta::frontdesk
