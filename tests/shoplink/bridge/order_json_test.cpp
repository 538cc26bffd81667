/*
 * Tests TO2Order::PaserIWX, which reads a platform order document into the order's fields and its
 * SellItems lines. It matches the table against the fixture's table list and each dish against its
 * menu. A document without an id returns false. A broken document throws PlatformDataError, and
 * UnreadableOrderError once an id is present. In both cases the order keeps what it held before,
 * so a failed fetch never leaves half an order. Members may arrive as text or as numbers, and
 * members the parser does not use, such as "shop" or "img", are ignored.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shoplink/bridge/o2_order.h"
#include "shoplink/bridge/platform_json.h"
#include "shoplink/support/menu_fixture.h"

namespace orvanta::shoplink::bridge {
namespace {

// A dine-in order as the platform sends it: some numbers as text, some as numbers.
const char* const kDineIn = R"json({
  "id": "20261213000125", "cust": "张三", "phone": "13800138000", "addr": "",
  "type": 0, "table": "A01", "pscount": "4", "time": "2026-12-13 12:05:00",
  "cfmcode": "9", "cfmuser": "店长", "memo": "少辣", "state": 1, "shop": "extra member",
  "list": [
    {"refid": "01001", "name": "宫保鸡丁(大)", "price": "38", "qty": "2", "unit": "份",
     "memo": "不要花生", "amt": "76"},
    {"refid": "01002", "name": "夫妻肺片", "price": 32.5, "qty": 1, "unit": "例", "memo": "",
     "amt": 32.5, "img": "x.jpg"}
  ]})json";

// Replaces the first match only, and fails the test when the pattern is missing so no case runs on
// the unchanged document.
std::string Replace(std::string text, const std::string& what, const std::string& with) {
  const auto at = text.find(what);
  EXPECT_NE(at, std::string::npos) << what;
  if (at != std::string::npos) text.replace(at, what.size(), with);
  return text;
}

class OrderJsonTest : public ::testing::Test {
 protected:
  // Every parse reuses the same order_, which is how the tests check that a failed parse leaves
  // the earlier result in place.
  bool Parse(const std::string& json) { return order_.PaserIWX(json, f_.menu, f_.tables); }

  testing::MenuFixture f_;
  TO2Order order_;
};

// "cust" fills both the user id and the user name. The table text "A01" is looked up in the table
// list to give id 0101, while FtableName keeps "A01". "pscount" "4" becomes 4, and "cfmcode"
// becomes the waiter id. The total 108.5 is the sum of the line amounts, 76 + 32.5. A line's qty
// goes to Details().Size and its memo to Details().Container.
TEST_F(OrderJsonTest, ADineInOrder) {
  ASSERT_TRUE(Parse(kDineIn));
  EXPECT_EQ(order_.FOrderID, "20261213000125");
  EXPECT_EQ(order_.FUserid, "张三");
  EXPECT_EQ(order_.FUserName, "张三");
  EXPECT_EQ(order_.FTel, "13800138000");
  EXPECT_EQ(order_.FType, 0);
  EXPECT_EQ(order_.FtableId, "0101");
  EXPECT_EQ(order_.FtableName, "A01");
  EXPECT_EQ(order_.FRens, 4);
  EXPECT_EQ(order_.Fdiningtime, "2026-12-13 12:05:00");
  EXPECT_EQ(order_.Fwaiterid, "9");
  EXPECT_EQ(order_.Fwaitername, "店长");
  EXPECT_EQ(order_.FMemo, "少辣");
  EXPECT_EQ(order_.Fstate, 1);
  EXPECT_EQ(order_.FTotal.ToString(), "108.5");
  ASSERT_EQ(order_.SellItems.Count(), 2);
  const catalogue::TProduct& first = order_.SellItems[0];
  EXPECT_EQ(first.PID(), "01001");
  EXPECT_EQ(first.Name1(), "宫保鸡丁(大)");
  EXPECT_EQ(first.Price().ToString(), "38");
  EXPECT_EQ(first.Details().Size, "2");
  EXPECT_EQ(first.Units(), "份");
  EXPECT_EQ(first.Details().Container, "不要花生");
  // The rest of the line is the menu's dish, in UTF-8 like everything in the order.
  EXPECT_EQ(first.Category(), "0903");
  EXPECT_EQ(order_.SellItems[1].Price().ToString(), "32.5");
  EXPECT_EQ(order_.SellItems[1].Details().Size, "1");
  EXPECT_TRUE(order_.UnknownDishes.empty());
}

// With refid 08001, PID and GdsCode both keep the platform's code. The category 0908 comes from
// the menu, while the name stays as ordered.
TEST_F(OrderJsonTest, ALineKeepsThePlatformsCodeForADishWithALongIdentifier) {
  ASSERT_TRUE(Parse(Replace(kDineIn, R"("refid": "01002")", R"("refid": "08001")")));
  const catalogue::TProduct& line = order_.SellItems[1];
  EXPECT_EQ(line.PID(), "08001");
  EXPECT_EQ(line.GdsCode(), "08001");
  EXPECT_EQ(line.Category(), "0908");
  EXPECT_EQ(line.Name1(), "夫妻肺片") << "the name as ordered";
}

// A table text the list does not hold becomes both id and name. "包房1" is in the list and maps to
// 0201.
TEST_F(OrderJsonTest, ATableTheListDoesNotKnowKeepsThePlatformsText) {
  ASSERT_TRUE(Parse(Replace(kDineIn, R"("table": "A01")", R"("table": "露台2")")));
  EXPECT_EQ(order_.FtableId, "露台2");
  EXPECT_EQ(order_.FtableName, "露台2");
  ASSERT_TRUE(Parse(Replace(kDineIn, R"("table": "A01")", R"("table": "包房1")")));
  EXPECT_EQ(order_.FtableId, "0201");
}

// An unknown refid still becomes a line, with an empty category, and is recorded once in
// UnknownDishes.
TEST_F(OrderJsonTest, ADishTheMenuDoesNotKnowIsKeptAndNoted) {
  ASSERT_TRUE(Parse(Replace(kDineIn, R"("refid": "01002")", R"("refid": "09999")")));
  ASSERT_EQ(order_.SellItems.Count(), 2);
  EXPECT_EQ(order_.SellItems[1].PID(), "09999");
  EXPECT_EQ(order_.SellItems[1].Name1(), "夫妻肺片");
  EXPECT_EQ(order_.SellItems[1].Category(), "");
  EXPECT_EQ(order_.UnknownDishes, std::vector<std::string>{"09999"});
}

// One readable document, with the line count and total it must produce.
struct Readable {
  const char* name;
  std::string json;
  int lines;
  std::string total;
};

// Documents that are odd but readable.
TEST_F(OrderJsonTest, OddButReadableDocuments) {
  // Shows the conversions. Id 7 becomes "7", null cust becomes "", and a numeric phone becomes
  // text. "1" becomes 1, " 2 " becomes 2 with its blanks dropped, true becomes "true", and 3.0
  // becomes 3.
  const std::string kNoList = R"({"id": 7, "cust": null, "phone": 13800138000, "addr": "路",
      "type": "1", "table": "", "pscount": " 2 ", "time": "", "cfmcode": "", "cfmuser": "",
      "memo": true, "state": 3.0)";
  // A missing "list", an empty one, or one that is not an array all give no lines and a total of
  // 0.
  const std::vector<Readable> cases = {
      {"no list", kNoList + "}", 0, "0"},
      {"empty list", kNoList + R"(, "list": []})", 0, "0"},
      {"list that is not an array", kNoList + R"(, "list": {"refid": "01001"}})", 0, "0"},
      {"prices and amounts that are not numbers",
       kNoList + R"(, "list": [{"refid": "", "name": "", "price": "abc", "qty": "two",
                 "unit": "", "memo": "", "amt": "1,5"}]})",
       1, "0"},
  };
  for (const Readable& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(Parse(c.json));
    EXPECT_EQ(order_.FOrderID, "7");
    EXPECT_EQ(order_.FUserName, "");
    EXPECT_EQ(order_.FTel, "13800138000");
    EXPECT_EQ(order_.FType, 1);
    EXPECT_EQ(order_.FRens, 2);
    EXPECT_EQ(order_.FMemo, "true");
    EXPECT_EQ(order_.Fstate, 3);
    EXPECT_EQ(order_.SellItems.Count(), c.lines);
    EXPECT_EQ(order_.FTotal.ToString(), c.total);
  }
  // order_ now holds the last case. The price "abc" reads as 0 and qty "two" is kept as text. The
  // amount "1,5" adds nothing, so the total stays 0.
  EXPECT_EQ(order_.SellItems[0].Price().ToString(), "0");
  EXPECT_EQ(order_.SellItems[0].Details().Size, "two");
}

// Objects without an id, an array and a bare string all return false rather than throw, and the
// earlier order stays untouched.
TEST_F(OrderJsonTest, WithoutAnIdThereIsNoOrderAndNothingChanges) {
  ASSERT_TRUE(Parse(kDineIn));
  for (const char* json : {R"({"cust": "x"})", "[]", R"("20261213000125")", "{}"}) {
    EXPECT_FALSE(Parse(json)) << json;
  }
  EXPECT_EQ(order_.FOrderID, "20261213000125");
  EXPECT_EQ(order_.SellItems.Count(), 2);
}

// One document that must be refused, and a piece of the expected message.
struct Broken {
  const char* name;
  std::string json;
  const char* error;
  // The answer holds the order (it has an id) but cannot be read: UnreadableOrderError.
  bool unreadableOrder = true;
};

// Builds depth nested empty arrays. At 100 levels this goes past the parser's limit of 32.
std::string Nested(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// Broken documents fail the fetch with a reason, and the order keeps what it had.
TEST_F(OrderJsonTest, BrokenDocumentsAreRefusedWithAReason) {
  // The loop runs from 0 to kMaxOrderLines inclusive, so it writes kMaxOrderLines + 1 lines, one
  // more than allowed.
  std::string manyLines = R"({"id":"1","cust":"","phone":"","addr":"","type":0,"table":"",
      "pscount":0,"time":"","cfmcode":"","cfmuser":"","memo":"","state":0,"list":[)";
  for (int i = 0; i <= kMaxOrderLines; ++i) {
    manyLines += std::string(i ? "," : "") +
                 R"({"refid":"01001","name":"","price":1,"qty":1,"unit":"","memo":"","amt":1})";
  }
  manyLines += "]}";
  // Answers that are not JSON, are too big or nest too deep fail before any id is read, so they
  // are plain PlatformDataError with unreadableOrder false. In the last case, two amounts of
  // 900000000000000 are refused as an order total.
  const std::vector<Broken> cases = {
      {"not JSON", "<html>502 Bad Gateway</html>", "answer is not JSON", false},
      {"cut short", std::string(kDineIn).substr(0, 200), "answer is not JSON", false},
      {"empty", "", "answer is not JSON", false},
      {"huge", R"({"id":"1","memo":")" + std::string(kMaxAnswerBytes, 'x') + "\"}", "is too big",
       false},
      {"deeply nested", Replace(kDineIn, R"("shop": "extra member")", R"("shop": )" + Nested(100)),
       "nests deeper than 32 levels", false},
      {"a member missing", Replace(kDineIn, R"("phone": "13800138000",)", ""),
       R"(order member "phone" is missing)"},
      {"text that is an object", Replace(kDineIn, R"("cust": "张三")", R"("cust": {"n": 1})"),
       R"(order member "cust" is object, not text or a number)"},
      {"a number that is a word", Replace(kDineIn, R"("type": 0)", R"("type": "dine-in")"),
       R"(order member "type" is not a whole number: "dine-in")"},
      {"a number out of range", Replace(kDineIn, R"("pscount": "4")", R"("pscount": 1e12)"),
       R"(order member "pscount" is out of range)"},
      {"a number that is an array", Replace(kDineIn, R"("state": 1)", R"("state": [1])"),
       R"(order member "state" is array, not a whole number)"},
      {"guests that are a list", Replace(kDineIn, R"("pscount": "4")", R"("pscount": [1,2])"),
       R"(order member "pscount" is array, not a whole number)"},
      {"an id that is an object", Replace(kDineIn, R"("id": "20261213000125")", R"("id": {})"),
       R"(order member "id" is object, not text or a number)"},
      {"a line member missing", Replace(kDineIn, R"("amt": "76")", R"("amount": "76")"),
       R"(order line member "amt" is missing)"},
      {"a line that is not an object", Replace(kDineIn, R"("list": [)", R"("list": ["01001", )"),
       "order line is string, not an object"},
      {"too many lines", manyLines, "more than 1000"},
      {"a total out of range",
       Replace(Replace(kDineIn, R"("amt": "76")", R"("amt": "900000000000000")"), R"("amt": 32.5)",
               R"("amt": "900000000000000")"),
       "order total is out of range"},
  };
  // A good parse comes first. Each broken case must then throw, and the id, the two lines and the
  // 108.5 total must still be the ones it set.
  ASSERT_TRUE(Parse(kDineIn));
  for (const Broken& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      Parse(c.json);
      ADD_FAILURE() << "accepted";
    } catch (const PlatformDataError& e) {
      EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
      EXPECT_EQ(dynamic_cast<const UnreadableOrderError*>(&e) != nullptr, c.unreadableOrder);
    }
    EXPECT_EQ(order_.FOrderID, "20261213000125");
    EXPECT_EQ(order_.SellItems.Count(), 2);
    EXPECT_EQ(order_.FTotal.ToString(), "108.5");
  }
}

}  // namespace
}  // namespace orvanta::shoplink::bridge
