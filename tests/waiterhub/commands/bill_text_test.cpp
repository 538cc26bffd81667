// The bill reader against bill texts as the front desk prints them. Dish lines are written out
// column by column: the name in 20 bytes, quantity (4) and unit (4), the marker ⊙, two bytes of
// flags, price (9), user (10), time (8), tastes (40), line id (8).
#include "waiterhub/commands/bill_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalogue/menu_list.h"
#include "support/gbk.h"
#include "waiterhub/commands/bill_fixture.h"

namespace orvanta::waiterhub::testing {
namespace {

using commands::BillKind;
using commands::BillReading;
using commands::BillRow;
using orvanta::testing::G;

const std::string M = G("⊙");

// The row as one text (UTF-8), attribute by attribute, empty ones left out.
std::string Describe(const BillRow& row) {
  std::string out;
  auto add = [&out](const char* name, const std::string& value) {
    if (value.empty()) return;
    if (!out.empty()) out += " ";
    out += std::string(name) + "=" + text::GbkToUtf8(value);
  };
  add("id", row.id);
  add("gds", row.gds);
  add("Var", row.var);
  add("qty", row.qty);
  add("dw", row.dw);
  add("stat", row.stat);
  add("Void", row.voided);
  add("Exp", row.exp);
  add("fs", row.fs);
  add("kw", row.kw);
  add("prc", row.prc);
  add("time", row.time);
  add("usr", row.usr);
  return out;
}

class BillTextTest : public ::testing::Test {
 protected:
  BillTextTest() : menu_(catalogue::Variant::Waiterhub) {
    catalogue::ParseDishFile(DishFile(), nullptr, menu_);
  }

  BillReading Read(const std::vector<std::string>& lines) {
    return commands::ReadBill(lines, menu_, menu_.CustCaipID);
  }

  // The rows of a bill whose head is a usual one and whose dish lines are `dishLines`.
  std::vector<std::string> Rows(const std::vector<std::string>& dishLines,
                                const std::string& head = G("人数4 合计76")) {
    std::vector<std::string> lines = {"ZDCX", head};
    lines.insert(lines.end(), dishLines.begin(), dishLines.end());
    const BillReading bill = Read(lines);
    EXPECT_EQ(bill.kind, BillKind::Bill);
    std::vector<std::string> out;
    for (const BillRow& row : bill.rows) out.push_back(Describe(row));
    return out;
  }

  catalogue::TMenuList menu_;
};

// One marked dish line of the usual layout.
std::string Marked(const std::string& name, const std::string& qty, const std::string& unit,
                   const std::string& flags, const std::string& price,
                   const std::string& tastes = "", const std::string& lineId = "") {
  return BillLine(name, qty, unit, flags, price, tastes, lineId);
}

struct RowCase {
  const char* name;
  std::string line;
  std::string row;  // UTF-8; empty: the line gives no row
};

class BillRowTest : public BillTextTest, public ::testing::WithParamInterface<RowCase> {};

TEST_P(BillRowTest, ReadsTheDishLine) {
  const RowCase& c = GetParam();
  const std::vector<std::string> rows = Rows({c.line, Marked(G("米饭"), "1", G("碗"), "", "2")});
  // The second line gives the last row; the price fallback never applies, as it has a price.
  ASSERT_FALSE(rows.empty());
  if (c.row.empty()) {
    EXPECT_EQ(rows.size(), 1u) << rows.front();
  } else {
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows.front(), c.row);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Lines, BillRowTest,
    ::testing::Values(
        RowCase{"KnownDishWithMarker", Marked(G("宫保鸡丁"), "1", G("份"), "", "38", G("不辣")),
                "id=02001 gds=02001 qty=1 dw=份 stat=1 kw=不辣 prc=38 time=12:30:05 usr=w01"},
        RowCase{"StarMeansServed", Marked(G("宫保鸡丁"), "2", G("份"), "*%", "38"),
                "id=02001 gds=02001 qty=2 dw=份 stat=3 Exp=1 prc=38 time=12:30:05 usr=w01"},
        RowCase{"HashMeansReturned", Marked(G("宫保鸡丁"), "1", G("份"), "#!", "38"),
                "id=02001 gds=02001 qty=1 dw=份 stat=4 Void=1 fs=1 prc=38 time=12:30:05 usr=w01"},
        RowCase{"HashWinsOverStar", Marked(G("宫保鸡丁"), "1", G("份"), "*#", "38"),
                "id=02001 gds=02001 qty=1 dw=份 stat=4 Void=1 prc=38 time=12:30:05 usr=w01"},
        RowCase{"TwoBangs", Marked(G("宫保鸡丁"), "1", G("份"), "!!", "38"),
                "id=02001 gds=02001 qty=1 dw=份 stat=1 fs=4 prc=38 time=12:30:05 usr=w01"},
        RowCase{"Dollar", Marked(G("宫保鸡丁"), "1", G("份"), " $", "38"),
                "id=02001 gds=02001 qty=1 dw=份 stat=1 fs=7 prc=38 time=12:30:05 usr=w01"},
        RowCase{"MarksInTheTastesAreNoFlags",
                Marked(G("宫保鸡丁"), "1", G("份"), "", "38", G("少辣!!*#%$")),
                "id=02001 gds=02001 qty=1 dw=份 stat=1 kw=少辣!!*#%$ prc=38 time=12:30:05 usr=w01"},
        RowCase{"WeighedDish",
                Pad(G("鲈鱼"), 20) + G("约") + "2.5" + G("斤") + " " + M + "  " + Pad("136", 9),
                "id=03001 gds=03001 Var=1 qty=2.5 dw=斤 stat=1 prc=136"},
        RowCase{"UnknownDishTakesTheFreeNameCode",
                Marked(G("酸菜鱼"), "1", G("份"), "", "58", G("微辣")),
                "id=99999 gds=99999 qty=1 dw=份 stat=1 kw=酸菜鱼微辣 prc=58 time=12:30:05 usr=w01"},
        RowCase{"LineIdReplacesTheId",
                Marked(G("宫保鸡丁"), "1", G("份"), "", "38", "", "L0000007"),
                "id=L0000007 gds=02001 qty=1 dw=份 stat=1 prc=38 time=12:30:05 usr=w01"},
        RowCase{"LongIdentifierIsTheDeviceCode", Marked(G("青岛啤酒"), "6", G("瓶"), "", "10"),
                "id=699000070011 gds=699000070011 qty=6 dw=瓶 stat=1 prc=10 time=12:30:05 "
                "usr=w01"},
        RowCase{"UnmarkedKnownDish", G("宫保鸡丁") + " 2" + G("份"),
                "id=02001 gds=02001 qty=2 dw=份 stat=2"},
        RowCase{"UnmarkedUnknownDishIsSkipped", G("酸菜鱼鱼") + " 2" + G("份"), ""},
        // A short name: the split point is raised to 9, so the name swallows the quantity and
        // is found nowhere.
        RowCase{"ShortNameWithoutMarkerIsSkipped", G("米饭") + " 2" + G("碗"), ""},
        RowCase{"LineWithoutBlankIsSkipped", G("宫保鸡丁") + "1" + G("份") + M + "38", ""},
        // A marked line the front desk wrote without its column padding: name, blank, 1份, blank,
        // marker, price.
        RowCase{"ShortMarkedLine", G("宫保鸡丁") + " 1" + G("份") + " " + M + "  38",
                "id=02001 gds=02001 qty=1 dw=份 stat=1 prc=38"},
        // A name with a blank in its 20 bytes: the far marker moves the split point to 21.
        RowCase{"NameWithBlankAndFarMarker", Marked("Coca Cola", "2", G("瓶"), "", "6"),
                "id=99999 gds=99999 qty=2 dw=瓶 stat=1 kw=Coca Cola prc=6 time=12:30:05 usr=w01"},
        // A name longer than 20 bytes without blank: the split point is lowered to 21.
        RowCase{"LongNameIsCutAt20Bytes",
                G("北京烤鸭") + "ABCDEFGHIJKLMN 1" + G("只") + "  " + M + "  168",
                "id=99999 gds=99999 qty=1 dw=只 stat=1 kw=北京烤鸭ABCDEFGHIJKL prc=168"},
        // The split point 21 falls on the second byte of a character: the character stays whole
        // with the name.
        RowCase{"SplitPointNeverCutsACharacter",
                "A" + G("北京烤鸭北京烤鸭北京") + "1" + G("只") + "  " + M + "  168",
                "id=99999 gds=99999 qty=1 dw=只 stat=1 kw=A北京烤鸭北京烤鸭北京 prc=168"},
        // The unit would be shorter than 2 bytes: quantity and unit are bytes 1-4 and 5-8.
        RowCase{"ShortUnitFallsBackToColumns", Marked(G("宫保鸡丁"), "A1", "B", "", "38"),
                "id=02001 gds=02001 qty=0 dw=B stat=1 prc=38 time=12:30:05 usr=w01"},
        RowCase{"QuantityThatIsNoNumber", Marked(G("宫保鸡丁"), "1.2.", G("份"), "", "38"),
                "id=02001 gds=02001 qty=0 dw=份 stat=1 prc=38 time=12:30:05 usr=w01"},
        RowCase{"MarkerAtTheEndLeavesFieldsEmpty", Pad(G("宫保鸡丁"), 20) + "1   " + G("份  ") + M,
                "id=02001 gds=02001 qty=1 dw=份 stat=1"},
        // A marker in the name part is no marker: the line is an unmarked one.
        RowCase{"MarkerBeforeTheSplitPoint", M + G("宫保鸡丁") + " 1" + G("份"), ""},
        RowCase{"TastesCutOnCharacters",
                Marked(G("宫保鸡丁"), "1", G("份"), "", "38",
                       "A" + G("加麻加辣少油加麻加辣少油加麻加辣少油加麻")),
                "id=02001 gds=02001 qty=1 dw=份 stat=1 kw=A加麻加辣少油加麻加辣少油加麻加辣少油加 "
                "prc=38 time=12:30:05 usr=w01"}),
    [](const ::testing::TestParamInfo<RowCase>& info) { return std::string(info.param.name); });

TEST_F(BillTextTest, ReadsTheHeadLine) {
  const BillReading bill = Read({"ZDCX", G("桌台A1 人数4 合计128.5 实收100 备注  不要香菜 "),
                                 Marked(G("宫保鸡丁"), "1", G("份"), "", "38")});
  ASSERT_EQ(bill.kind, BillKind::Bill);
  EXPECT_EQ(bill.guests, "4");
  EXPECT_EQ(bill.total, "128.5");
  EXPECT_EQ(bill.received, "100");
  EXPECT_EQ(bill.remark, G("不要香菜"));
}

TEST_F(BillTextTest, HeadValuesThatAreMissingOrNoNumbers) {
  const BillReading bill =
      Read({"ZDCX", G("合计：abc 人数x4"), Marked(G("宫保鸡丁"), "1", G("份"), "", "38")});
  ASSERT_EQ(bill.kind, BillKind::Bill);
  EXPECT_EQ(bill.guests, "0");
  EXPECT_EQ(bill.total, "");
  EXPECT_FALSE(bill.received.has_value());
  EXPECT_EQ(bill.remark, "");
}

TEST_F(BillTextTest, WithoutPricesTheLastRowGetsTotalByQuantity) {
  struct Case {
    std::string head;
    std::string qty;
    std::string price;  // of the last row
  };
  const Case cases[] = {
      {G("合计76"), "2", "38"},        {G("合计100"), "3", "33.3333"},
      {G("合计:200"), "3", "66.6667"}, {G("合计76"), "0", ""},  // quantity not above zero: no price
      {G("人数2"), "2", "0"},                                   // no total
  };
  for (const Case& c : cases) {
    const std::vector<std::string> rows = Rows(
        {Marked(G("米饭"), "1", G("碗"), "", ""), Marked(G("宫保鸡丁"), c.qty, G("份"), "", "x")},
        c.head);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].find("prc="), std::string::npos) << rows[0];
    const std::string expected = c.price.empty() ? "" : " prc=" + c.price;
    EXPECT_EQ(rows[1], "id=02001 gds=02001 qty=" + c.qty + " dw=份 stat=1" + expected +
                           " time=12:30:05 usr=w01")
        << text::GbkToUtf8(c.head);
  }
}

TEST_F(BillTextTest, OneLinePriceKeepsTheOthersWithout) {
  const std::vector<std::string> rows =
      Rows({Marked(G("米饭"), "1", G("碗"), "", "2"), Marked(G("宫保鸡丁"), "2", G("份"), "", "")});
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1], "id=02001 gds=02001 qty=2 dw=份 stat=1 time=12:30:05 usr=w01");
}

struct KindCase {
  const char* name;
  std::vector<std::string> lines;  // UTF-8
  BillKind kind;
  std::string message;  // UTF-8
};

class BillKindTest : public BillTextTest, public ::testing::WithParamInterface<KindCase> {};

TEST_P(BillKindTest, TellsWhatTheFrontDeskAnswered) {
  std::vector<std::string> lines;
  for (const std::string& line : GetParam().lines) lines.push_back(G(line));
  const BillReading bill = Read(lines);
  EXPECT_EQ(bill.kind, GetParam().kind);
  EXPECT_EQ(text::GbkToUtf8(bill.message), GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, BillKindTest,
    ::testing::Values(
        KindCase{"ErrorInTheHead",
                 {"ZDCX", "查询错误: 桌台不存在"},
                 BillKind::Refused,
                 "查询错误: 桌台不存在"},
        KindCase{"LockedTable", {"ZDCX", "桌台已锁定", "⊙"}, BillKind::Refused, "桌台已锁定"},
        KindCase{"FailureAnywhere",
                 {"ZDCX", "人数4 合计10", "宫保鸡丁 1份", "读取失败"},
                 BillKind::Refused,
                 "人数4 合计10"},
        KindCase{"FailureWithEmptyHead", {"ZDCX", "", "读取失败"}, BillKind::Refused, "读取失败"},
        KindCase{"EmptyTable", {"ZDCX", "空台"}, BillKind::EmptyTable, ""},
        KindCase{"NotOpened", {"ZDCX", "A1 未开台"}, BillKind::EmptyTable, ""},
        KindCase{"NeverOpenedLater", {"ZDCX", "A1", "没有开台"}, BillKind::EmptyTable, ""},
        KindCase{"ErrorInALaterLine",
                 {"ZDCX", "人数4 合计10", "数据错误"},
                 BillKind::FrontDeskError,
                 "人数4 合计10数据错误"},
        KindCase{"NoConsumption", {"ZDCX", "A1 没有消费"}, BillKind::NoConsumption, "A1 没有消费"},
        KindCase{"NoDishes", {"ZDCX", "A1", "没有点菜"}, BillKind::NoConsumption, "A1"},
        KindCase{"PlainMessage", {"ZDCX", "请到前台结账"}, BillKind::Message, "请到前台结账"},
        KindCase{"OnlyTheCode", {"ZDCX"}, BillKind::Message, ""},
        KindCase{
            "MarkerWithoutTotalIsABill", {"ZDCX", "人数2", "宫保鸡丁 1份 ⊙"}, BillKind::Bill, ""}),
    [](const ::testing::TestParamInfo<KindCase>& info) { return std::string(info.param.name); });

TEST(SellOutLines, ReadsColumnsAndSkipsBlankLines) {
  const std::string file = "02001" + Pad(G("宫保鸡丁"), 20) + "     3\r\n" + "\r\n" + "03001" +
                           Pad(G("鲈鱼"), 20) + "  0.5 \r\n" + "05001" + G("米");
  const std::vector<commands::SellOutLine> lines = commands::ReadSellOutLines(file);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].code, "02001");
  EXPECT_EQ(lines[0].name, G("宫保鸡丁"));
  EXPECT_EQ(lines[0].qty, "3");
  EXPECT_EQ(lines[1].qty, "0.5");
  EXPECT_EQ(lines[2].name, G("米"));
  EXPECT_EQ(lines[2].qty, "");
}

}  // namespace
}  // namespace orvanta::waiterhub::testing
