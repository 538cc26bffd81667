// How the dish ordering commands answer: the fields on success, the front desk's own wording
// when it refuses, and the orders refused before anything reaches the front desk.
#include <gtest/gtest.h>

#include "waiterhub/commands/ordering_fixture.h"

namespace orvanta::waiterhub::testing {
namespace {

// One ordering command: the request, the front desk reply, and what the device answer and the log
// should then show.
struct OrderingAnswerCase {
  const char* name;
  std::string cmd;
  std::string data;               // request fields, UTF-8 XML
  std::vector<std::string> rpad;  // the front desk's answer, GBK
  std::string outline;            // fields on success (UTF-8); empty for a refusal
  std::string describe;           // error text of a refusal (GBK)
  std::string log;                // GBK
};

// gtest builds a new OrderingTest for each case, so every case starts from the same restaurant and
// registry.
class OrderingAnswerTest : public OrderingTest,
                           public ::testing::WithParamInterface<OrderingAnswerCase> {};

TEST_P(OrderingAnswerTest, AnswersTheDevice) {
  const OrderingAnswerCase& c = GetParam();
  // Every case in this suite reaches the front desk. Send returning false means the request waits
  // for the reply fed below.
  ASSERT_FALSE(Send(Request(kPda, c.cmd, c.data)));
  Reply(c.rpad);
  // An empty outline marks a refusal, so the describe is compared and the cmd attribute goes
  // unchecked.
  if (c.outline.empty()) {
    EXPECT_EQ(ErrorDescribe(), c.describe);
  } else {
    EXPECT_EQ(Outline(), c.outline);
    EXPECT_STREQ(Answer().attribute("cmd").value(), c.cmd.c_str());
  }
  // On success the log joins the front desk lines. On a refusal it adds the command name after the
  // front desk text, as in "没有这道菜hasten".
  EXPECT_EQ(client_->LogText(), c.log);
}

// An order of one 02001 with order number 3, the number the fixture gives kPda next.
const std::string kOrder = Order(R"(<i uid="3" gds="02001" qty="1"/>)");
// A cancel of one list item with quantity 1 at table A1 by waiter w01.
const std::string kCancel =
    "<t>A1</t><x/><w>w01</w><y/><list><i><a>L1</a><n>3</n><d>x</d><q>1</q></i></list>";
const std::string kNotice = "<w>w01</w><n>L0001</n><t>A1</t>";
// A weight of 1.35 for line L0002 at table A1.
const std::string kWeight = "<w>w01</w><t>A1</t><x/><l>L0002</l><k>1.35</k>";
const std::string kFree = "<w>w01</w><t>A1</t><x/><d>02001</d><p>L0001</p>";

// Acceptance depends on the reply text, not just its code. "完成" alone refuses an order, yet "退菜完成"
// accepts a cancel. The weight is confirmed even when the confirming words sit on the second text
// line. A cancel's msg keeps only the first line ("退菜完成"), while an order's msg joins both lines.
// A free dish is accepted under both ZS and CPZS. print shows only its first text line as the
// describe and logs it behind the bill prefix, whereas printalldish joins all lines.
INSTANTIATE_TEST_SUITE_P(
    Commands, OrderingAnswerTest,
    ::testing::Values(OrderingAnswerCase{"OrderPlaced",
                                         "adddish",
                                         kOrder,
                                         {"DC", G("点菜成功"), G("共1道")},
                                         "desk[waiter=w01 bill=]=A1; msg=点菜成功共1道",
                                         "",
                                         G("点菜成功共1道")},
                      OrderingAnswerCase{"OrderRefused",
                                         "adddish",
                                         kOrder,
                                         {"DC", G("桌台[A1]未开台")},
                                         "",
                                         G("桌台[A1]未开台"),
                                         G("桌台[A1]未开台") + "adddish"},
                      OrderingAnswerCase{"OrderWithCompletionWordOnlyIsRefused",
                                         "adddish",
                                         kOrder,
                                         {"DC", G("完成")},
                                         "",
                                         G("完成"),
                                         G("完成") + "adddish"},
                      OrderingAnswerCase{"CancelDone",
                                         "deldish",
                                         kCancel,
                                         {"TC", G("退菜完成"), G("余1道")},
                                         "desk[waiter=w01 bill=]=A1; msg=退菜完成",
                                         "",
                                         G("退菜完成余1道")},
                      OrderingAnswerCase{"CancelRefused",
                                         "deldish",
                                         kCancel,
                                         {"TC", G("退菜数量超过点菜数量")},
                                         "",
                                         G("退菜数量超过点菜数量"),
                                         G("退菜数量超过点菜数量") + "deldish"},
                      OrderingAnswerCase{"HastenDone",
                                         "hasten",
                                         kNotice,
                                         {"CPCC", G("催菜成功")},
                                         "waiterid=w01; xiaofmxid=L0001",
                                         "",
                                         G("催菜成功")},
                      OrderingAnswerCase{"HastenRefused",
                                         "hasten",
                                         kNotice,
                                         {"CPCC", G("没有这道菜")},
                                         "",
                                         G("没有这道菜"),
                                         G("没有这道菜") + "hasten"},
                      OrderingAnswerCase{"WeightConfirmedAnywhereInTheText",
                                         "modifyqty",
                                         kWeight,
                                         {"ZLQR", G("鲈鱼 1.35斤"), G("重量确认完成")},
                                         "waiterid=w01; deskid=A1",
                                         "",
                                         G("鲈鱼 1.35斤重量确认完成")},
                      OrderingAnswerCase{"WeightRefused",
                                         "modifyqty",
                                         kWeight,
                                         {"ZLQR", G("不是称重菜品")},
                                         "",
                                         G("不是称重菜品"),
                                         G("不是称重菜品") + "modifyqty"},
                      OrderingAnswerCase{"FreeDishGiven",
                                         "rebatedish",
                                         kFree,
                                         {"ZS", G("赠送成功")},
                                         "waiterid=w01; deskid=A1",
                                         "",
                                         G("赠送成功")},
                      OrderingAnswerCase{"FreeDishGivenUnderTheLongCode",
                                         "rebatedish",
                                         kFree,
                                         {"CPZS", G("赠送成功")},
                                         "waiterid=w01; deskid=A1",
                                         "",
                                         G("赠送成功")},
                      OrderingAnswerCase{"FreeDishRefusedUnderTheLongCode",
                                         "rebatedish",
                                         kFree,
                                         {"CPZS", G("赠送数量超过点菜数量")},
                                         "",
                                         G("赠送数量超过点菜数量"),
                                         G("赠送数量超过点菜数量") + "rebatedish"},
                      OrderingAnswerCase{"FreeDishRefused",
                                         "rebatedish",
                                         kFree,
                                         {"ZS", G("赠送数量超过点菜数量")},
                                         "",
                                         G("赠送数量超过点菜数量"),
                                         G("赠送数量超过点菜数量") + "rebatedish"},
                      OrderingAnswerCase{"PrintShowsTheFrontDeskText",
                                         "print",
                                         "<w>w01</w><n>A1</n>",
                                         {"DJZD", G("账单已打印"), G("第三行")},
                                         "",
                                         G("账单已打印"),
                                         G("打印帐单,编号:A1账单已打印")},
                      OrderingAnswerCase{"OrderListShowsAllTheFrontDeskText",
                                         "printalldish",
                                         "<n>A1</n>",
                                         {"DKYD", G("客单已打印："), G("A1共2项")},
                                         "",
                                         G("客单已打印：A1共2项"),
                                         G("客单已打印：A1共2项")}),
    [](const auto& info) { return std::string(info.param.name); });

// A request the gateway must turn down by itself, with the describe it should give.
struct RefusalCase {
  const char* name;
  std::string uid;
  std::string cmd;
  std::string data;      // request fields, UTF-8 XML
  std::string describe;  // GBK
};

class OrderRefusalTest : public OrderingTest, public ::testing::WithParamInterface<RefusalCase> {};

// Besides the empty T-file and the describe, kPda's registry row must be unchanged. DishCount
// stays at 3, the next order number, and LostDishID stays empty, so a refused order uses up no
// number.
TEST_P(OrderRefusalTest, IsRefusedBeforeTheFrontDesk) {
  const RefusalCase& c = GetParam();
  ASSERT_TRUE(Send(Request(c.uid, c.cmd, c.data)));
  EXPECT_TRUE(client_->TFileLines().empty());
  EXPECT_EQ(ErrorDescribe(), c.describe);
  // Nothing was booked.
  EXPECT_EQ(Pda().DishCount, 3);
  EXPECT_EQ(Pda().LostDishID, "");
}

// The refusal of an unregistered device: the describe text carries a blank after its 40th byte.
const std::string kUnregistered = G("设备未登记，请在接口设置中添加：") + "HH-PDA-0 099";

// Wraps raw attribute text into one self-closing item element.
std::string Item(const std::string& attributes) { return "<i " + attributes + "/>"; }

// Items carry order numbers 3, 4, 5 and so on, all for 05001. With 201 items the order is one line
// past the 200-line limit.
std::string ManyLines(int count) {
  std::string items;
  for (int i = 0; i < count; ++i) {
    items += Item("uid=\"" + std::to_string(3 + i) + "\" gds=\"05001\" qty=\"1\"");
  }
  return items;
}

// Quantities of 0, negative, non-numeric, 100000, missing, and 1.2345 for the weighed 03001 are
// all refused. The message echoes the dish code and the raw value, with nothing after the code
// when the quantity is missing. The order number must be a number above zero, so x3 and 0 fail. A
// price must be a number of at least zero, the extra charge must be numeric, and a 201-character
// tasteid is too long. Cancels need a table and a quantity above zero.
INSTANTIATE_TEST_SUITE_P(
    BadOrders, OrderRefusalTest,
    ::testing::Values(
        RefusalCase{"NoTable", kPda, "adddish", Order(Item(R"(uid="3" gds="02001" qty="1")"), ""),
                    G("没有台号，请选择桌台后下单！")},
        RefusalCase{"UnregisteredDevice", kUnknown, "adddish",
                    Order(Item(R"(uid="3" gds="02001" qty="1")")), kUnregistered},
        RefusalCase{"NoItems", kPda, "adddish", Order(""), G("没有菜品，请点菜后下单！")},
        RefusalCase{"ZeroQuantity", kPda, "adddish", Order(Item(R"(uid="3" gds="02001" qty="0")")),
                    G("数量不正确：02001 0")},
        RefusalCase{"NegativeQuantity", kPda, "adddish",
                    Order(Item(R"(uid="3" gds="02001" qty="-2")")), G("数量不正确：02001 -2")},
        RefusalCase{"QuantityNotANumber", kPda, "adddish",
                    Order(Item(R"(uid="3" gds="02001" qty="two")")), G("数量不正确：02001 two")},
        RefusalCase{"AbsurdQuantity", kPda, "adddish",
                    Order(Item(R"(uid="3" gds="02001" qty="100000")")),
                    G("数量不正确：02001 100000")},
        RefusalCase{"QuantityTooFineForItsField", kPda, "adddish",
                    Order(Item(R"(uid="3" gds="03001" qty="1.2345")")),
                    G("数量不正确：03001 1.2345")},
        RefusalCase{"MissingQuantity", kPda, "adddish", Order(Item(R"(uid="3" gds="02001")")),
                    G("数量不正确：02001 ")},
        RefusalCase{"OrderNumberNotANumber", kPda, "adddish",
                    Order(Item(R"(uid="x3" gds="02001" qty="1")")), G("点菜单号不正确：x3")},
        RefusalCase{"OrderNumberZero", kPda, "adddish",
                    Order(Item(R"(uid="0" gds="02001" qty="1")")), G("点菜单号不正确：0")},
        RefusalCase{"NegativePrice", kPda, "adddish",
                    Order(Item(R"(uid="3" gds="02001" qty="1" price="-5")")),
                    G("价格不正确：02001 -5")},
        RefusalCase{"PriceNotANumber", kPda, "adddish",
                    Order(Item(R"(uid="3" gds="99999" qty="1" price="free")")),
                    G("价格不正确：99999 free")},
        RefusalCase{"ExtraChargeNotANumber", kPda, "adddish",
                    Order(Item(R"(uid="3" gds="02001" qty="1" addamt="a")")),
                    G("加价不正确：02001 a")},
        RefusalCase{"TasteTextTooLong", kPda, "adddish",
                    Order(Item("uid=\"3\" gds=\"02001\" qty=\"1\" tasteid=\"" +
                               std::string(201, 'x') + "\"")),
                    G("口味太长：02001")},
        RefusalCase{"TooManyLines", kPda, "adddish", Order(ManyLines(201)), G("每次点菜最多200行")},
        RefusalCase{"CancelWithoutTable", kPda, "deldish",
                    "<t/><x/><w>w01</w><y/><list><i><a>L1</a><n>3</n><d>x</d><q>1</q></i></list>",
                    G("没有台号，请选择桌台后退单！")},
        RefusalCase{"CancelZeroQuantity", kPda, "deldish",
                    "<t>A1</t><x/><w>w01</w><y/><list><i><a>L1</a><n>3</n><d>x</d><q>0</q></i>"
                    "</list>",
                    G("退菜数量不正确：x 0")},
        RefusalCase{"CancelFromUnregisteredDevice", kUnknown, "deldish",
                    "<t>A1</t><x/><w>w01</w><y/><list><i><a>L1</a><n>3</n><d>x</d><q>1</q></i>"
                    "</list>",
                    kUnregistered}),
    [](const auto& info) { return std::string(info.param.name); });

// With NewZengs=YES a free dish request carries a qty field. It is checked before the front desk,
// so "x" is refused with the dish code and the value.
TEST_F(OrderingTest, FreeDishQuantityIsCheckedInTheNewLayout) {
  Settings("NewZengs=YES");
  ASSERT_TRUE(Send(
      Request(kPda, "rebatedish", "<w>w01</w><t>A1</t><x/><d>02001</d><p>L1</p><qty>x</qty>")));
  EXPECT_TRUE(client_->TFileLines().empty());
  EXPECT_EQ(ErrorDescribe(), G("赠送数量不正确：02001 x"));
}

// Two sets of 09001 each pick one dish of group 01, 02001 and 02002, with quantity 1 apiece. The
// order passes and reaches the front desk as five T-file lines.
TEST_F(OrderingTest, TwoSetsTakeTwoChoicesOfAGroup) {
  ASSERT_FALSE(Send(Request(kPda, "adddish",
                            Order(Item(R"(uid="3" gds="09001" qty="2" Set="1" Exp="1")") +
                                  Item(R"(uid="4" gds="02001" qty="1" Exp="1")") +
                                  Item(R"(uid="5" gds="02002" qty="1" Exp="1")")))));
  EXPECT_EQ(client_->TFileLines().size(), 5u);
}

}  // namespace
}  // namespace orvanta::waiterhub::testing
