/*
 * Tests the texts a hand-built TO2Order writes out. PrePrintText writes the kitchen ticket, with
 * CRLF line ends and columns measured in bytes. PreDCText writes the order command, filling the
 * caller's vector with its lines and returning them joined. PreKTLines writes the table opening,
 * and OrderStamp turns an order id into a time-like stamp that the command lines use. Text from
 * the platform is cut to its column without splitting a character, and control characters and line
 * breaks in it are kept out of the output.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shoplink/bridge/o2_order.h"
#include "support/gbk.h"
#include "text/lines.h"

namespace orvanta::shoplink::bridge {
namespace {

using orvanta::testing::G;

// Fills a line the way the parser does: the quantity in Details().Size and the remark in
// Details().Container. The price text must parse, because value() is taken unchecked.
void AddLine(TO2Order& order, const char* code, const char* name, const char* price,
             const char* quantity, const char* unit, const char* remark) {
  catalogue::TProduct& line = order.SellItems.Add();
  line.SetPID(code);
  line.SetName1(name);
  line.SetPrice(text::Currency::Parse(price).value());
  line.EditDetails().Size = quantity;
  line.SetUnits(unit);
  line.EditDetails().Container = remark;
}

// The total is set by hand to 108.5, which matches the line amounts 38 × 2 + 32.5.
TO2Order DineIn() {
  TO2Order order;
  order.FOrderID = "20261213000125";
  order.FtableId = "0101";
  order.FtableName = "A01";
  order.FRens = 4;
  order.Fwaiterid = "9";
  order.FMemo = "少辣";
  order.FTotal = text::Currency::Parse("108.5").value();
  AddLine(order, "01001", "宫保鸡丁", "38", "2", "份", "不要花生");
  AddLine(order, "01002", "夫妻肺片", "32.5", "1", "例", "");
  return order;
}

TO2Order Takeaway() {
  TO2Order order = DineIn();
  order.FType = 1;
  order.FUserName = "张三";
  order.FTel = "13800138000";
  order.FAddress = "幸福路1号3单元502室";
  return order;
}

// The print time given to PrePrintText, which appears on the ticket's time line.
platform::LocalTime Noon() {
  platform::LocalTime t;
  t.year = 2026;
  t.month = 12;
  t.day = 13;
  t.hour = 12;
  t.minute = 5;
  t.second = 9;
  return t;
}

const std::string kRule = std::string(32, '-') + "\r\n";

// The rule, the total, the memo and ten CRLFs that close every ticket.
std::string TicketEnd() {
  std::string end = kRule + G("合计：108.5元") + std::string(9, ' ') + "\r\n\r\n" + G("备注：少辣");
  for (int i = 0; i < 10; ++i) end += "\r\n";
  return end;
}

// The remark is appended to the dish name, and the amount is price × quantity (38 × 2 = 76). The
// order number shows only the first 8 characters of the id.
TEST(KitchenTicketTest, DineIn) {
  const std::string expected = G("         堂食 ") + "\r\n\r\n" +                     //
                               G("时间：") + "2026-12-13 12:05:09\r\n" +              //
                               G("台号：") + "A01     " + G("   人数：") + "4\r\n" +  //
                               G("订单号：") + "20261213" + G("  操作员：") + "9\r\n" + kRule +
                               G("宫保鸡丁不要花生") + "    " + G("2份") + "    " + G("76元") +
                               "\r\n" +  //
                               G("夫妻肺片") + std::string(8, ' ') + "    " + G("1例") + "  " +
                               G("32.5元") + "\r\n" + TicketEnd();
  EXPECT_EQ(DineIn().PrePrintText("", Noon()), expected);
}

// The string passed as the first argument does not appear in the expected head. A takeaway prints
// customer, phone and address lines where the dine-in ticket has table and guests.
TEST(KitchenTicketTest, Takeaway) {
  const std::string ticket = Takeaway().PrePrintText("ignored", Noon());
  const std::string head = G("          外卖") + "\r\n\r\n" + G("时间：") +
                           "2026-12-13 12:05:09\r\n" + G("客人：张三    电话：") +
                           "13800138000\r\n" + G("地址：幸福路1号3单元502室") + "\r\n" +
                           G("订单号：") + "20261213" + G("  操作员：") + "9\r\n";
  EXPECT_EQ(ticket.substr(0, head.size()), head);
  EXPECT_TRUE(ticket.ends_with(TicketEnd()));
}

// Columns are bytes: Chinese names keep the widths, a character that does not fit whole is left
// out and a blank takes its byte; a quantity that is not a number counts as 1.
TEST(KitchenTicketTest, LineColumns) {
  TO2Order order = DineIn();
  order.SellItems.Clear();
  AddLine(order, "1", "清蒸鲈鱼", "12.5", "2", "", "");
  AddLine(order, "2", "A清蒸鲈鱼加长名", "88", "少许", "", "字");
  AddLine(order, "3", "Coke", "3", "12", "瓶", "");
  const std::vector<std::string> lines = text::SplitLinesCopy(order.PrePrintText("", Noon()));
  ASSERT_GT(lines.size(), 9u);
  EXPECT_EQ(lines[6], G("清蒸鲈鱼") + std::string(8, ' ') + "      2" + "    " + G("25元"));
  EXPECT_EQ(lines[7], G("A清蒸鲈鱼加长名") + " " + "   " + G("少许") + "    " + G("88元"));
  EXPECT_EQ(lines[8], "Coke" + std::string(12, ' ') + "   " + G("12瓶") + "    " + G("36元"));
  for (int i = 6; i <= 8; ++i) EXPECT_EQ(lines[i].size(), 31u) << i;
}

// Each control byte in the memo becomes a blank, so "\x1b@\x1dV\x01" prints as " @ V ".
TEST(KitchenTicketTest, ControlCharactersFromThePlatformDoNotReachThePrinter) {
  TO2Order order = DineIn();
  order.FMemo =
      "\x1b@\x1d"
      "V\x01";  // ESC/POS: reset, cut paper
  const std::string ticket = order.PrePrintText("", Noon());
  EXPECT_NE(ticket.find(G("备注：") + " @ V "), std::string::npos);
  EXPECT_EQ(ticket.find('\x1b'), std::string::npos);
}

// PreDCText replaces the vector's old contents. The second line holds the first 8 characters of
// the id, the waiter, the memo, the guests and OrderStamp's "00:01:25". Each dish line holds the
// table id, the code, the quantity, the remark, the price and the unit.
TEST(OrderCommandTest, DineIn) {
  std::vector<std::string> pad = {"left over"};
  const std::string text = DineIn().PreDCText(pad);
  const std::string line = "0101    01001 2    " + G("不要花生") + "     " + "   0 00:01:25 " +
                           "38       " + G("份") + "      ";
  const std::vector<std::string> expected = {
      "DC   0000",
      "202612139     " + std::string(5, ' ') + G("少辣") + std::string(9, ' ') + "4    " +
          "00:01:25 ",
      line,
      "0101    01002 1    " + std::string(13, ' ') + "   0 00:01:25 " + "32.5     " + G("例") +
          "      ",
  };
  EXPECT_EQ(pad, expected);
  EXPECT_EQ(text, text::JoinLines(expected));
  EXPECT_TRUE(text.ends_with("\r\n"));
}

// A takeaway header carries the type, " 1". Name, phone and the full address end the second line,
// and the address is not cut.
TEST(OrderCommandTest, TakeawayEndsWithTheWholeAddress) {
  std::vector<std::string> pad;
  Takeaway().PreDCText(pad);
  ASSERT_EQ(pad.size(), 4u);
  EXPECT_EQ(pad[0], "DC   0000 1");
  EXPECT_EQ(pad[1], "202612139     " + std::string(5, ' ') + G("少辣") + std::string(9, ' ') +
                        "4    00:01:25 " + G("张三") + "      " + "13800138000  " +
                        G("幸福路1号3单元502室"));
}

// A 13-byte column takes six characters and a blank, because the seventh would split. Ten bytes
// fit exactly, and four are padded to eight. Every dish line is 63 bytes.
TEST(OrderCommandTest, FieldsAreCutWithoutSplittingACharacter) {
  TO2Order order = Takeaway();
  order.FMemo = "少辣少辣少辣少";  // 14 bytes into 13: the last character does not fit
  order.FUserName = "欧阳青青子";  // 10 bytes exactly
  order.FtableId = "露台";         // 4 bytes into 8
  std::vector<std::string> pad;
  order.PreDCText(pad);
  EXPECT_EQ(pad[1].substr(19, 13), G("少辣少辣少辣") + " ");
  EXPECT_EQ(pad[1].substr(46, 10), G("欧阳青青子"));
  EXPECT_EQ(pad[2].substr(0, 8), G("露台") + "    ");
  for (std::size_t i = 2; i < pad.size(); ++i) EXPECT_EQ(pad[i].size(), 63u);
}

// CR and LF in the memo, the address and a remark never start a new command line, so there are
// still 4 lines, none of them holding a break.
TEST(OrderCommandTest, TextFromThePlatformCannotStartALineOfItsOwn) {
  TO2Order order = Takeaway();
  order.FMemo = "x\r\nKT   0000";
  order.FAddress = "路\nTKT  0101";
  order.SellItems[0].EditDetails().Container = "\r\nDC";
  std::vector<std::string> pad;
  const std::string text = order.PreDCText(pad);
  EXPECT_EQ(pad.size(), 4u);
  EXPECT_EQ(text::SplitLinesCopy(text).size(), 4u);
  for (const std::string& line : pad) {
    EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << line;
  }
}

// The table opening has a header line, then one line with the table id, the guests and the waiter.
TEST(OrderCommandTest, TableOpening) {
  const std::vector<std::string> expected = {"KT   0000", "0101 4 9     "};
  EXPECT_EQ(DineIn().PreKTLines(), expected);
}

// Ids shorter than six characters still get both colons: "12" gives "12::" and "" gives "::".
TEST(OrderStampTest, LastSixCharactersWithColons) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"123456", "12:34:56"},
      {"20261213000125", "00:01:25"},
      {"12345", "12:34:5"},
      {"1234", "12:34:"},
      {"12", "12::"},
      {"1", "1::"},
      {"", "::"},
      {"订单12345", "单1:23:45"},
  };
  for (const auto& [id, stamp] : cases) EXPECT_EQ(OrderStamp(id), stamp) << id;
}

}  // namespace
}  // namespace orvanta::shoplink::bridge
