// The front desk's side of bills and payment: the printed bill's bytes for a known consumption
// book (read back by the byte rules the device gateway and the online bridge use), member cards
// and their refusals, settling, and the online bridge's own forms of KT, DC, ZDCX and DCJZ.
#include "bill_desk.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "answer_logic.h"
#include "bill_writer.h"
#include "catalogue/file_rows.h"
#include "order_desk.h"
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

std::string TFile(const std::string& header, const Lines& lines) {
  Lines all = {header};
  all.insert(all.end(), lines.begin(), lines.end());
  return text::JoinLines(all);
}

std::string Device(const char* code) { return FitWidth(code, 5) + "0001"; }

// A dish line of DC: table (8), code (6), quantity (5), tastes (13), set mark (3), method (2),
// stamp (9), price (9), unit (8), extra charge (9).
std::string DishLine(const std::string& table, const std::string& code, const std::string& qty,
                     const std::string& tastes = "", const std::string& extra = "") {
  return FitWidth(table, 8) + FitWidth(code, 6) + FitWidth(qty, 5) + FitWidth(tastes, 13) + "   " +
         "  " + FitWidth("13:00:01", 9) + FitWidth("-1", 9) + FitWidth("", 8) + FitWidth(extra, 9);
}

std::string Order(const std::string& table, const Lines& dishes) {
  Lines lines = {FitWidth(table, 8) + FitWidth("PAD042", 6) + std::string(23, ' ') + "13:00:01 "};
  lines.insert(lines.end(), dishes.begin(), dishes.end());
  return TFile(Device("DC"), lines);
}

std::string OpenTable(const std::string& table, const std::string& guests) {
  return TFile(Device("KT"), {FitWidth(table, 5) + FitWidth(guests, 3) + FitWidth("001", 6) +
                                  FitWidth("PAD042", 8) + "    2  2",
                              ""});
}

std::string ReadCard(const std::string& table, const std::string& card,
                     const std::string& password) {
  return TFile(Device("ZTDK"),
               {FitWidth(table, 8) + FitWidth(card, 15) + FitWidth("PAD042", 8), password});
}

// DKJZ: table (8), UID (8); then per payment: uid (8), amount (9), card (15).
std::string PayWithCards(const std::string& table,
                         const std::vector<std::pair<std::string, std::string>>& payments) {
  Lines lines = {FitWidth(table, 8) + FitWidth("PAD042", 8)};
  int uid = 1;
  for (const auto& [amount, card] : payments) {
    lines.push_back(FitWidth(std::to_string(uid++), 8) + FitWidth(amount, 9) + FitWidth(card, 15));
  }
  return TFile(Device("DKJZ"), lines);
}

// DCJZ of a device: table (8), UID (7), a blank, cash (7), amount paid otherwise (10), a field
// (4), stamp (9), card (12); then the dish lines.
std::string OrderAndSettle(const std::string& table, const std::string& cash,
                           const std::string& pay, const std::string& card, const Lines& dishes) {
  Lines lines = {FitWidth(table, 8) + FitWidth("PAD042", 7) + " " + FitWidth(cash, 7) +
                 FitWidth(pay, 10) + FitWidth("", 4) + FitWidth("13:00:01", 9) +
                 FitWidth(card, 12)};
  lines.insert(lines.end(), dishes.begin(), dishes.end());
  return TFile(Device("DCJZ"), lines);
}

class BillDeskTest : public ::testing::Test {
 protected:
  BillDeskTest() {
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
    const std::array dishes = {dish("02001", "宫保鸡丁", "38", "份", "4"),
                               dish("03001", "鲈鱼", "68", "斤", "1"),
                               dish("05001", "米饭", "2", "碗", "0")};
    catalogue::WriteRowFile<catalogue::DishRow>(home.Path(), dishes);
    const std::array tables = {catalogue::TableRow{"0101", "A01", "01", "0001"},
                               catalogue::TableRow{"0102", "A02", "01", "0001"},
                               catalogue::TableRow{"0103", "A03", "01", "0001"}};
    catalogue::WriteRowFile<catalogue::TableRow>(home.Path(), tables);
    auto card = [](const char* number, const char* balance, const char* type, const char* holder,
                   const char* password) {
      return FitWidth(number, 15) + FitWidth(balance, 9) + FitWidth(G(type), 10) +
             FitWidth(G(holder), 20) + CardPasswordDigest(number, password);
    };
    home.Write("txt/会员卡.TXT", text::JoinLines({card("8001", "500", "金卡", "王先生", "2468"),
                                                  card("8002", "20", "普通卡", "李女士", "1357")}));
    home.Write("txt/桌台二维码.TXT",
               "http://pay.example/t/{table},\xC9\xA8\xC2\xEB\xB5\xE3\xB2\xCD\r\n"
               "http://example/a|b\r\n"
               "http://example/about\r\n");

    books = InstallAnswerLogic(desk);
    InstallOrderLogic(
        desk, books.tables, books.consumption, LoadRestaurantMenu(home.Path()),
        [] { return platform::LocalTime{2024, 1, 2, 12, 30, 5}; }, [](const Lines&) {});
  }

  Lines Answer(const std::string& tFile) {
    std::string what;
    return text::SplitLinesCopy(desk.Answer(tFile, &what));
  }
  std::string Status(const std::string& tFile) {
    const Lines lines = Answer(tFile);
    return lines.size() >= 2 ? lines[1] : "";
  }
  TableState State(const char* table) { return books.tables->Find(table)->state; }

  TempFolder home;
  FrontDesk desk{home.Path(), {}};
  FrontDeskBooks books;
};

// The two readers of the bill, by their byte rules: the split point s is the first blank (at most
// 21; 21 when the marker lies at 28 or beyond and s is at most 20), the name is before s, the
// quantity and unit are split from the first 8 bytes of the rest (or taken as bytes 1-4 and 5-8
// when the unit is shorter than 2 bytes) and every other field is at a fixed distance from the
// marker m within the rest.
struct ReadLine {
  std::string name, quantity, unit, flags, price, user, time, tastes, id;
  bool approximate = false;
};

ReadLine Read(const std::string& line) {
  const std::string marker = G("⊙");
  std::size_t s = line.find(' ') + 1;  // 1-based
  if (s > 21) s = 21;
  const std::size_t m = line.find(marker, s - 1) + 1;
  if (m >= 28 && s <= 20) s = 21;
  ReadLine r;
  r.name = std::string(text::Trim(line.substr(0, s - 1)));
  const std::string rest = line.substr(s - 1);
  std::string quantity, unit;
  for (std::size_t i = 0; i < 8 && i < rest.size(); ++i) {
    const char c = rest[i];
    const bool numeric = (c >= '0' && c <= '9') || c == '.' || c == '-';
    if (unit.empty() && numeric) {
      quantity += c;
    } else if (!quantity.empty()) {
      unit += c;
    }
  }
  r.quantity = quantity;
  r.unit = std::string(text::Trim(unit.substr(0, 4)));
  if (r.unit.size() < 2) {
    r.quantity = std::string(text::Column(rest, 1, 4));
    r.unit = std::string(text::Column(rest, 5, 4));
  }
  const int p = static_cast<int>(rest.find(marker)) + 1;
  r.flags = std::string(text::RawColumn(rest, p + 2, 2));
  r.price = std::string(text::Column(rest, p + 4, 9));
  r.user = std::string(text::Column(rest, p + 13, 10));
  r.time = std::string(text::Column(rest, p + 23, 8));
  r.tastes = std::string(text::Column(rest, p + 31, 40));
  r.id = std::string(text::Column(rest, p + 71, 8));
  r.approximate = rest.find(G("约")) != std::string::npos;
  return r;
}

TEST_F(BillDeskTest, BillBytesOfAKnownBook) {
  Status(OpenTable("0101", "4"));
  ASSERT_EQ(Status(Order("0101", {DishLine("0101", "02001", "3", G("不辣")),
                                  DishLine("0101", "03001", "1.5", "", "5")})),
            G("点菜成功"));
  Status(TFile(Device("TC"),
               {FitWidth("0101", 8) + FitWidth("L1", 11) + FitWidth("-1", 9) + std::string(5, ' ') +
                FitWidth("", 11) + FitWidth("PAD042", 8) + "02:00:04"}));
  Status(TFile(Device("GT"), {FitWidth("0101", 8) + FitWidth("L1", 8)}));

  const Lines bill = Answer(TFile("ZDCX 0001   1", {FitWidth("0101", 8) + FitWidth("PAD042", 7)}));
  // 2 x 38 + 1.5 x 68 + 5
  const Lines expected = {
      "ZDCX 0001   1",
      G("桌台A01 合计183 人数4"),
      G("宫保鸡丁") + std::string(12, ' ') + "   2" + G("份") + "  " + G("⊙") + "* " + "38       " +
          "001       " + "12:30:05" + G("不辣") + std::string(36, ' ') + "L1      ",
      G("宫保鸡丁") + std::string(12, ' ') + "   1" + G("份") + "  " + G("⊙") + "# " +
          std::string(9, ' ') + "001       " + "12:30:05" + G("不辣") + std::string(36, ' ') +
          "L1      ",
      G("鲈鱼") + std::string(16, ' ') + " 1.5" + G("斤") + "  " + G("⊙") + "  " + "68       " +
          "001       " + "12:30:05" + G("加价5") + std::string(35, ' ') + "L2      " + " " +
          G("约"),
  };
  EXPECT_EQ(bill, expected);

  const ReadLine served = Read(bill[2]);
  EXPECT_EQ(served.name, G("宫保鸡丁"));
  EXPECT_EQ(served.quantity, "2");
  EXPECT_EQ(served.unit, G("份"));
  EXPECT_EQ(served.flags, "* ");
  EXPECT_EQ(served.price, "38");
  EXPECT_EQ(served.user, "001");
  EXPECT_EQ(served.time, "12:30:05");
  EXPECT_EQ(served.tastes, G("不辣"));
  EXPECT_EQ(served.id, "L1");
  EXPECT_FALSE(served.approximate);
  const ReadLine fish = Read(bill[4]);
  EXPECT_EQ(fish.name, G("鲈鱼"));
  EXPECT_EQ(fish.quantity, "1.5");
  EXPECT_EQ(fish.unit, G("斤"));
  EXPECT_EQ(fish.price, "68");
  EXPECT_TRUE(fish.approximate);
}

TEST_F(BillDeskTest, BillLinesOfEveryKindReadBack) {
  struct Case {
    const char* what;
    ConsumptionLine line;
    std::vector<std::pair<std::string, std::string>> quantityAndFlags;
  };
  auto line = [](std::string name, const char* ordered, const char* unit) {
    ConsumptionLine l;
    l.id = "L12345";
    l.name = std::move(name);
    l.ordered = *Currency::Parse(ordered);
    l.unit = G(unit);
    l.price = Currency::FromWhole(12);
    l.waiter = "001";
    l.time = "12:00:00";
    return l;
  };
  ConsumptionLine free = line(G("可口可乐"), "3", "瓶");
  free.free = Currency::FromWhole(1);
  free.hastened = 1;
  ConsumptionLine member = line(G("鱼香肉丝"), "1", "份");
  member.setId = "01";
  member.served = true;
  ConsumptionLine weighed = line(G("鲈鱼"), "1.25", "斤");
  weighed.weighed = weighed.weightConfirmed = true;
  ConsumptionLine longName = line(G("招牌秘制红烧狮子头大份"), "12.5", "g");
  ConsumptionLine blank = line("Coca Cola*!", "2", "can");
  blank.tastes = "no ice!";
  const std::vector<Case> cases = {
      {"free and hastened", free, {{"2", "! "}, {"1", "!!"}}},
      {"served set member", member, {{"1", "*%"}}},
      {"weight confirmed", weighed, {{"1.25", "$ "}}},
      {"name cut at 20 bytes, one-byte unit", longName, {{"12.5", "  "}}},
      {"blank and flags in the name", blank, {{"2", "  "}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Lines lines = BillDishLines(c.line);
    ASSERT_EQ(lines.size(), c.quantityAndFlags.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const ReadLine r = Read(lines[i]);
      EXPECT_EQ(r.name,
                std::string(text::Trim(FitWidth(c.line.name, 20))).substr(0, r.name.size()));
      EXPECT_EQ(r.quantity, c.quantityAndFlags[i].first);
      EXPECT_EQ(r.unit, std::string(text::Trim(FitWidth(c.line.unit, 4))));
      EXPECT_EQ(r.flags, c.quantityAndFlags[i].second);
      EXPECT_EQ(r.id, "L12345");
      EXPECT_EQ(r.price, i == 0 ? "12" : "0");
    }
  }
  // Flag characters and markers in free text never reach the flag columns.
  const ReadLine r = Read(BillDishLines(blank)[0]);
  EXPECT_EQ(r.tastes, "no ice");
  EXPECT_EQ(r.name, "Coca Cola");
}

TEST_F(BillDeskTest, TablesWithoutABill) {
  Status(OpenTable("0102", "2"));
  books.tables->Find("0103")->state = TableState::Reserved;
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"0101", G("桌台[A01]空台")},
      {"0103", G("桌台[A03]已预订，未开台")},
      {"0999", G("错误：桌台不存在：0999")},
      {"0102", G("桌台A02 合计0 人数2")},  // open, nothing ordered: the head line alone
  };
  for (const auto& [table, status] : cases) {
    const Lines bill = Answer(TFile("ZDCX 0001", {FitWidth(table, 8) + FitWidth("PAD042", 7)}));
    ASSERT_EQ(bill.size(), 2u) << table;
    EXPECT_EQ(bill[1], status);
  }
}

TEST_F(BillDeskTest, ReadingACard) {
  Status(OpenTable("0101", "4"));
  Status(Order("0101", {DishLine("0101", "02001", "2")}));
  const Lines read = Answer(ReadCard("0101", "8001", "2468"));
  ASSERT_EQ(read.size(), 4u);
  EXPECT_EQ(read[1], "0 " + G("读卡成功"));
  // Table 1-8, bill 9-17, rebate 18-26, due 27-35; card 1-15, balance 16-24, type 25-34,
  // holder 35-54.
  EXPECT_EQ(read[2], "0101    76       0        76       ");
  EXPECT_EQ(read[3], FitWidth("8001", 15) + FitWidth("500", 9) + FitWidth(G("金卡"), 10) +
                         FitWidth(G("王先生"), 20));

  const std::vector<std::pair<std::string, std::string>> refusals = {
      {Status(ReadCard("0101", "9999", "1")), "1 " + G("会员卡不存在：9999")},
      {Status(ReadCard("0101", "8002", "0000")), "2 " + G("会员卡密码不正确")},
      {Status(ReadCard("0102", "8001", "2468")), "3 " + G("桌台[A02]未开台")},
      {Status(ReadCard("0909", "8001", "2468")), "3 " + G("桌台不存在：0909")},
  };
  for (const auto& [got, want] : refusals) EXPECT_EQ(got, want);

  // Five wrong passwords in a row lock the card, the right one included from then on.
  for (int i = 0; i < 3; ++i) Status(ReadCard("0101", "8002", "0000"));
  EXPECT_EQ(Status(ReadCard("0101", "8002", "0000")),
            "1 " + G("会员卡已停用（密码错误次数过多）：8002"));
  EXPECT_EQ(Status(ReadCard("0101", "8002", "1357")),
            "1 " + G("会员卡已停用（密码错误次数过多）：8002"));
}

TEST_F(BillDeskTest, SettlingWithCards) {
  Status(OpenTable("0101", "4"));
  Status(Order("0101", {DishLine("0101", "02001", "2"), DishLine("0101", "05001", "2")}));  // 80
  const std::vector<std::pair<std::string, std::string>> refusals = {
      {Status(PayWithCards("0101", {{"80", "8001"}})),
       G("结账失败：会员卡8001未在本桌读卡验证密码")},
      {Status(PayWithCards("0101", {{"80", "7777"}})), G("结账失败：会员卡不存在：7777")},
      {Status(PayWithCards("0102", {{"80", ""}})), G("结账失败：桌台[A02]未开台")},
      {Status(PayWithCards("0101", {{"abc", ""}})), G("结账失败：付款金额不正确：abc")},
      {Status(PayWithCards("0101", {{"81", ""}})), G("结账失败：付款金额超过应付金额（应付80元）")},
  };
  for (const auto& [got, want] : refusals) EXPECT_EQ(got, want);

  ASSERT_EQ(Status(ReadCard("0101", "8002", "1357")), "0 " + G("读卡成功"));
  EXPECT_EQ(Status(PayWithCards("0101", {{"30", "8002"}})),
            G("结账失败：会员卡8002余额不足（余额20元，需付30元）"));
  EXPECT_EQ(books.cards->Find("8002")->balance, Currency::FromWhole(20));

  // Part by card, then the rest by another card and cash: the table closes.
  EXPECT_EQ(Status(PayWithCards("0101", {{"20", "8002"}})), G("付款成功，还需支付60元<br>"));
  EXPECT_EQ(Answer(TFile("ZDCX 0001", {"0101"}))[1], G("桌台A01 合计80 人数4 实收20"));
  ASSERT_EQ(Status(ReadCard("0101", "8001", "2468")), "0 " + G("读卡成功"));
  const Lines paid = Answer(PayWithCards("0101", {{"50", "8001"}, {"10", ""}}));
  EXPECT_EQ(paid, (Lines{"DKJZ 0001", G("结账成功<br>"), G("桌台[A01] 合计80元 实收80元<br>"),
                         G("会员卡8001 扣款50元 余额450元<br>"), G("现金 10元<br>")}));
  EXPECT_EQ(State("0101"), TableState::Free);
  EXPECT_FALSE(books.consumption->HasLines("0101"));
  ASSERT_EQ(books.bills->settled.size(), 1u);
  EXPECT_EQ(books.bills->settled[0].paid, Currency::FromWhole(80));
  // A card read at a settled table must be read again there.
  Status(OpenTable("0101", "2"));
  Status(Order("0101", {DishLine("0101", "05001", "1")}));
  EXPECT_EQ(Status(PayWithCards("0101", {{"2", "8001"}})),
            G("结账失败：会员卡8001未在本桌读卡验证密码"));
}

TEST_F(BillDeskTest, AClearedOrMovedTableForgetsItsPaymentsAndCards) {
  Status(OpenTable("0101", "4"));
  Status(Order("0101", {DishLine("0101", "02001", "1")}));  // 38
  ASSERT_EQ(Status(ReadCard("0101", "8001", "2468")), "0 " + G("读卡成功"));
  ASSERT_EQ(Status(PayWithCards("0101", {{"8", "8001"}})), G("付款成功，还需支付30元<br>"));
  // Moved: what was paid goes along, the card must be read again at the new table.
  ASSERT_EQ(Status(TFile(Device("HT"),
                         {FitWidth("0101", 8) + FitWidth("0102", 8) + FitWidth("PAD042", 8)})),
            G("换台成功"));
  EXPECT_EQ(Answer(TFile("ZDCX 0001", {"0102"}))[1], G("桌台A02 合计38 人数4 实收8"));
  EXPECT_EQ(Status(PayWithCards("0102", {{"30", "8001"}})),
            G("结账失败：会员卡8001未在本桌读卡验证密码"));
  ASSERT_EQ(Status(ReadCard("0102", "8001", "2468")), "0 " + G("读卡成功"));
  // Cleared without settling: the next guests start with nothing paid and no card read.
  ASSERT_EQ(Status(TFile(Device("TKT"), {FitWidth("0102", 8)})), G("清台成功"));
  Status(OpenTable("0102", "2"));
  Status(Order("0102", {DishLine("0102", "05001", "1")}));
  EXPECT_EQ(Answer(TFile("ZDCX 0001", {"0102"}))[1], G("桌台A02 合计2 人数2"));
  EXPECT_EQ(Status(PayWithCards("0102", {{"2", "8001"}})),
            G("结账失败：会员卡8001未在本桌读卡验证密码"));
}

TEST_F(BillDeskTest, OrderingAndSettlingInOneStep) {
  // Too little paid: nothing is booked and the free table stays free.
  EXPECT_EQ(Status(OrderAndSettle("0102", "70", "", "", {DishLine("0102", "02001", "2")})),
            G("结账失败：付款金额不足（应付76元，实付70元）"));
  EXPECT_EQ(State("0102"), TableState::Free);
  EXPECT_FALSE(books.consumption->HasLines("0102"));
  EXPECT_EQ(Status(OrderAndSettle("0102", "100", "", "", {DishLine("0102", "77777", "1")})),
            G("结账失败：菜品不存在：77777"));
  EXPECT_EQ(Status(OrderAndSettle("0102", "100", "", "8001", {DishLine("0102", "02001", "1")})),
            G("结账失败：会员卡8001未在本桌读卡验证密码"));

  EXPECT_EQ(Status(OrderAndSettle("0102", "100", "QR", "", {DishLine("0102", "02001", "1")})),
            G("结账失败：支付金额不正确：QR"));
  EXPECT_EQ(Status(OrderAndSettle("0102", "", "80", "", {DishLine("0102", "02001", "2")})),
            G("结账失败：付款金额超过应付金额（应付76元）"));

  const Lines settled =
      Answer(OrderAndSettle("0102", "100", "", "", {DishLine("0102", "02001", "2")}));
  EXPECT_EQ(settled,
            (Lines{"DCJZ 0001", G("结账成功"), G("桌台[A02] 合计76元 现金100元 找零24元")}));
  EXPECT_EQ(State("0102"), TableState::Free);
  // Paid by QR code before: the amount comes as the payment, no cash.
  EXPECT_EQ(Answer(OrderAndSettle("0102", "", "38", "", {DishLine("0102", "02001", "1")}))[2],
            G("桌台[A02] 合计38元 支付38元"));

  // On an open table the new dishes join what was ordered, and a read card pays it all.
  Status(OpenTable("0101", "2"));
  Status(Order("0101", {DishLine("0101", "05001", "1")}));
  ASSERT_EQ(Status(ReadCard("0101", "8001", "2468")), "0 " + G("读卡成功"));
  EXPECT_EQ(Status(OrderAndSettle("0101", "", "", "8001", {DishLine("0101", "02001", "1")})),
            G("结账成功"));
  EXPECT_EQ(books.cards->Find("8001")->balance, Currency::FromWhole(460));
  EXPECT_EQ(State("0101"), TableState::Free);
}

// The online bridge writes its own forms: "KT   0000" with table (5), guests (2), waiter (6);
// "DC   0000" with the order's line (order id 8, waiter 6, 5 blanks, remark 13, guests 5,
// stamp 9) and the dish lines; "ZDCX 0000" with the table; "DCJZ 0000" with the settlement line.
TEST_F(BillDeskTest, TheOnlineBridgesForms) {
  EXPECT_EQ(Answer(TFile("KT   0000", {"0101 2 W01   "})),
            (Lines{"KT   0000", G("开台成功"), G("桌台[A01] 人数:2")}));
  EXPECT_EQ(books.tables->Find("0101")->waiter, "W01");

  // A dine-in order at a table not opened yet opens it with the order's guests.
  const std::string orderLine = FitWidth("20261213000125", 8) + FitWidth("W01", 6) + "     " +
                                FitWidth(G("少放盐"), 13) + FitWidth("3", 5) + "00:01:25 ";
  auto onlineDish = [](const std::string& table, const char* code, const char* qty,
                       const char* price, const char* unit) {
    return FitWidth(table, 8) + FitWidth(code, 6) + FitWidth(qty, 5) + FitWidth("", 13) + "   " +
           "0 " + "00:01:25 " + FitWidth(price, 9) + FitWidth(G(unit), 8);
  };
  EXPECT_EQ(Status(TFile("DC   0000", {orderLine, onlineDish("0103", "02001", "2", "38", "份"),
                                       onlineDish("0103", "05001", "3", "2", "碗")})),
            G("点菜成功"));
  EXPECT_EQ(State("0103"), TableState::InUse);
  EXPECT_EQ(books.tables->Find("0103")->guests, 3);
  EXPECT_EQ(books.consumption->Total("0103"), Currency::FromWhole(82));
  // A refused order leaves the table free; a takeaway may name a table the restaurant lacks.
  EXPECT_EQ(Status(TFile("DC   0000", {orderLine, onlineDish("0102", "66666", "1", "1", "份")})),
            G("菜品不存在：66666"));
  EXPECT_EQ(State("0102"), TableState::Free);
  EXPECT_EQ(
      Status(TFile("DC   0000 1", {orderLine, onlineDish(G("外卖"), "05001", "1", "2", "碗")})),
      G("点菜成功"));
  EXPECT_EQ(books.consumption->Total(G("外卖")), Currency::FromWhole(2));

  const Lines bill = Answer(TFile("ZDCX 0000", {"0103"}));
  ASSERT_EQ(bill.size(), 4u);
  EXPECT_EQ(bill[1], G("桌台A03 合计82 人数3"));
  EXPECT_EQ(Read(bill[2]).price, "38");
  EXPECT_EQ(Read(bill[3]).quantity, "3");

  // Settlement line: order 8, table 7, paid 7, blank, WeChat 7, 7 blanks, time 8, blank,
  // coupon 7, member card 7, points 7.
  auto settle = [](const char* table, const char* paid) {
    return TFile("DCJZ 0000", {FitWidth("20261213", 8) + FitWidth(table, 7) + FitWidth(paid, 7) +
                               " " + FitWidth(paid, 7) + std::string(7, ' ') + "13:15:42" + " " +
                               FitWidth("0", 7) + FitWidth("0", 7) + FitWidth("0", 7)});
  };
  EXPECT_EQ(Status(settle("0102", "10")), G("结账失败：桌台[A02]未开台"));
  EXPECT_EQ(Status(settle("0103", "50")), G("付款成功，已收款50元，还需支付32元"));
  EXPECT_EQ(State("0103"), TableState::InUse);
  EXPECT_EQ(Status(settle("0103", "32")), G("结账成功"));
  EXPECT_EQ(State("0103"), TableState::Free);
}

TEST_F(BillDeskTest, SharingTheQrPagesAndEvaluations) {
  EXPECT_EQ(Status(TFile("FENX 0001", {FitWidth("0101", 8) + "wx", "moments"})),
            G("分享失败：桌台[A01]未开台"));
  Status(OpenTable("0101", "2"));
  EXPECT_EQ(Answer(TFile("FENX 0001", {FitWidth("0101", 8) + "wx", "moments"})),
            (Lines{"FENX 0001", G("分享成功"), G("桌台[A01]")}));
  EXPECT_EQ(books.bills->shares, (Lines{"0101 wx moments"}));

  // A page with "|" in it would split for the reader and is left out.
  EXPECT_EQ(Answer(TFile("GAME 0001   1", {FitWidth("0102", 8)})),
            (Lines{"GAME 0001   1", "2 " + G("桌台[A02]二维码"),
                   "http://pay.example/t/0102," + G("扫码点餐") + "|http://example/about"}));
  EXPECT_EQ(Status(TFile("GAME 0001", {FitWidth("0999", 8)})), "0 " + G("桌台不存在：0999"));

  const std::string scores = FitWidth("0101", 8) + FitWidth("5", 5) + FitWidth("4", 5) +
                             FitWidth("5", 5) + FitWidth("3", 5);
  EXPECT_EQ(Answer(TFile("KHPJ 0001   1", {scores, G("鱼很新鲜"), G("上菜快")})),
            (Lines{"KHPJ 0001   1", G("感谢您的评价！"), G("桌台[A01] 总体5 口味4 服务5 环境3")}));
  ASSERT_EQ(books.bills->evaluations.size(), 1u);
  EXPECT_EQ(books.bills->evaluations[0].suggestion, G("鱼很新鲜 上菜快"));
  EXPECT_EQ(Status(TFile("KHPJ 0001", {FitWidth("0101", 8) + FitWidth("x", 5)})),
            G("评价失败：评分不正确：x"));
  EXPECT_EQ(Status(TFile("KHPJ 0001", {FitWidth("0999", 8)})), G("评价失败：桌台不存在：0999"));
}

}  // namespace
}  // namespace orvanta::frontdesk
