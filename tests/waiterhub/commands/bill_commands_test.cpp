// The bill, card and settlement commands through the request handler: the T-file each hands to
// the front desk byte for byte, the log text, and how the front desk's answer becomes the
// device's answer.
#include <gtest/gtest.h>

#include "waiterhub/commands/bill_fixture.h"
#include "waiterhub/commands/settle_commands.h"
#include "waiterhub/protocol/answer_format.h"

namespace orvanta::waiterhub::testing {

using protocol::DescribeText;

namespace {

// A card read for table A1 and bill X0001, carrying a card number and a password.
const std::string kCard = "<a/><t>A1</t><x>X0001</x><cardid>8800123</cardid><pass>123456</pass>";
// Two payments: 100 on card 8800123, and 28.50 with an empty card.
const std::string kSettle =
    "<a/><t>A1</t><x>X0001</x><d/><e/>"
    "<list><i uid=\"1\" fk=\"100\" cardid=\"8800123\"/><i uid=\"2\" fk=\"28.50\" "
    "cardid=\"\"/></list>";
// An order paid at once: dish 02001 at 36 with a unit, dish 02002 at -1 without one, then cash,
// the amount to pay and a card.
const std::string kPayOrder =
    "<t>A1</t><p>P2</p><w>w01</w><d/><e/><f/>"
    "<list><i uid=\"3\" gds=\"02001\" qty=\"1\" price=\"36\" danw=\"份\"/>"
    "<i uid=\"4\" gds=\"02002\" qty=\"2\" price=\"-1\"/></list>"
    "<cash>100</cash><pay>120.00</pay><cardid>8800123</cardid>";

// Each case gives the command, the request data, the T-file lines the front desk must receive, and
// the log text.
struct TFileCase {
  const char* name;
  std::string cmd;
  std::string data;                // UTF-8 XML
  std::vector<std::string> tfile;  // GBK
  std::string log;                 // GBK
};

class BillTFileTest : public BillCommandTest, public ::testing::WithParamInterface<TFileCase> {};

// In these cases Send returns false, and a T-file is written. Requests answered at once or refused
// return true and write none.
TEST_P(BillTFileTest, WritesTheCommandFile) {
  const TFileCase& c = GetParam();
  ASSERT_FALSE(Send(Request(kPda, c.cmd, c.data)));
  EXPECT_EQ(client_->TFileLines(), c.tfile);
  EXPECT_EQ(client_->LogText(), c.log);
}

// Fixed-width fields are padded with blanks. In the Settle lines the uid takes 8 characters, the
// amount 9 and the card 15, and 28.50 is written as 28.5. In the Evaluation case the line break
// inside yjjy becomes a blank. In PayAddDish, 120.00 is written as 120, the price -1 is passed on,
// and the missing unit leaves its 8 columns blank.
INSTANTIATE_TEST_SUITE_P(
    Commands, BillTFileTest,
    ::testing::Values(
        TFileCase{"DeskDetail",
                  "deskdetail",
                  "<deskid>A1</deskid>",
                  {"ZDCX 0012", "A1      HH-PDA-"},
                  G("查询A1")},
        TFileCase{"UpdateMenu",
                  "updatemenu",
                  "<x/><deskid>0012</deskid>",
                  {"ZDCX 0012", "0012    HH-PDA-"},
                  G("查询0012")},
        TFileCase{"CardRead",
                  "cardxiaof",
                  kCard,
                  {"ZTDK 0012", "A1      8800123        HH-PDA-0", "123456"},
                  G("桌台:A1  读卡:8800123")},
        TFileCase{"CardReadWithoutPassword",
                  "cardxiaof",
                  "<a/><t>A1</t><x>X0001</x><cardid>8800123</cardid>",
                  {"ZTDK 0012", "A1      8800123        HH-PDA-0", ""},
                  G("桌台:A1  读卡:8800123")},
        TFileCase{"Settle",
                  "jies",
                  kSettle,
                  {"DKJZ 0012", "A1      HH-PDA-0", "1       100      8800123        ",
                   "2       28.5                    "},
                  G("结账:X0001 刷卡:100 刷卡:28.5")},
        TFileCase{"Share",
                  "share",
                  "<w>w01</w><t>A1</t><param1>P1</param1><param2>P2</param2>",
                  {"FENX 0012", "A1      P2", "P1"},
                  G(" 分享, 操作员[w01], 桌台[A1]")},
        TFileCase{"Game",
                  "game",
                  "<w>w01</w><t>A1</t>",
                  {"GAME 0012", "A1      "},
                  G("读取二维码, 操作员[w01], 桌台[A1]")},
        TFileCase{"Evaluation",
                  "pingj",
                  "<a/><t>A1</t><kouw>4</kouw><fwzl>5</fwzl><cthj>3</cthj><ztpf>4.5</ztpf>"
                  "<yjjy>很好&#10;下次再来</yjjy>",
                  {"KHPJ 0012", "A1      4.5  4    5    3    ", G("很好 下次再来")},
                  G("客户评价, 桌台[A1]")},
        TFileCase{"PayAddDish",
                  "payadddish",
                  kPayOrder,
                  {"DCJZ 0012", "A1      HH-PDA- 100    120       P2  02:00:03 8800123     ",
                   "A1      02001 1    " + std::string(18, ' ') + "02:00:03 36       " +
                       Pad(G("份"), 8) + std::string(9, ' '),
                   "A1      02002 2    " + std::string(18, ' ') + "02:00:03 -1       " +
                       std::string(17, ' ')},
                  G("结账下单") + "02001,02002,"}),
    [](const auto& info) { return std::string(info.param.name); });

// With lantype 2, the first line reads " 0012   1" after its four-letter code, instead of " 0012".
TEST_F(BillCommandTest, HeaderTailWithLanguageType) {
  for (const char* cmd : {"deskdetail", "game", "pingj"}) {
    const std::string request =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n<orvanta UID=\"" + kPda + "\" cmd=\"" +
        cmd +
        "\" dev=\"pda\" lantype=\"2\"><data><a/><t>A1</t><deskid>A1</deskid></data></orvanta>";
    ASSERT_FALSE(Send(request));
    EXPECT_EQ(client_->TFileLines().at(0).substr(4), " 0012   1") << cmd;
  }
}

// rpad holds the lines the front desk answers with. An empty outline means the device must get an
// error answer carrying describe.
struct AnswerCase {
  const char* name;
  std::string cmd;
  std::string data;               // UTF-8 XML
  std::vector<std::string> rpad;  // GBK
  std::string outline;            // UTF-8; empty for an error answer
  std::string describe;           // GBK message of the error answer
  std::string log;                // GBK
};

class BillAnswerTest : public BillCommandTest, public ::testing::WithParamInterface<AnswerCase> {
 protected:
  // The sold-out list holds dish 02002 with quantity 2. This is where the sellout element in each
  // bill answer comes from.
  void SetUp() override {
    BillCommandTest::SetUp();
    home_.Write("txt/沽清表.TXT", "02002" + Pad(G("鱼香肉丝"), 20) + "     2\r\n");
  }
};

// Reply feeds rpad in as the front desk's answer to the T-file just written.
TEST_P(BillAnswerTest, AnswersTheDevice) {
  const AnswerCase& c = GetParam();
  ASSERT_FALSE(Send(Request(kPda, c.cmd, c.data)));
  Reply(c.rpad);
  if (c.outline.empty()) {
    EXPECT_EQ(ErrorDescribe(), DescribeText(c.describe));
  } else {
    EXPECT_EQ(Outline(), c.outline);
    EXPECT_STREQ(Answer().attribute("cmd").value(), c.cmd.c_str());
  }
  EXPECT_EQ(client_->LogText(), c.log);
}

const std::string kSellOut = "sellout; ";  // the element, then its one dish
const std::string kSellOutDish = "gds[qty=2 txt=鱼香肉丝]=02002";
const std::string kDesk = "<deskid>A1</deskid>";
// Line 3 of a card read: table (1-8), amount (9-17), rebate (18-26), to pay (27-35); line 4:
// balance (16-24), card type (25-34), holder (35-54).
const std::string kCardBill = "A1      128      12.8     115.2    ";
const std::string kCardLine = "8800123        500      " + Pad(G("金卡"), 10) + Pad(G("张三"), 20);

// The answer's first line is split into fields: for example, 人数4 合计76 实收0 备注不要辣 gives rens=4,
// pay=0 and memo=不要辣. Text such as 空台, 没有消费 or 请稍候 turns into state or msg instead. In card reads
// the first character is a status digit, and a later line can supply the table when the request
// had none (stat=5, deskid=A1). A non-zero digit, or fewer than four lines, becomes an error. In
// game answers, entries are split on |, empty entries are skipped, and the part after the last
// comma is the page name.
INSTANTIATE_TEST_SUITE_P(
    Commands, BillAnswerTest,
    ::testing::Values(
        AnswerCase{"Bill",
                   "deskdetail",
                   kDesk,
                   {"ZDCX", G("人数4 合计76 实收0 备注不要辣"),
                    BillLine(G("宫保鸡丁"), "2", G("份"), "*", "38", G("不辣"))},
                   "desk[rens=4 waiter= bill=A1 state=6 pay=0]=A1; row[id=02001 gds=02001 Var= "
                   "qty=2 dw=份 stat=3 Void= Exp= fs= kw=不辣 prc=38 time=12:30:05 usr=w01]; " +
                       kSellOut + "dishid=3; memo=不要辣",
                   "",
                   G("人数4 合计76 实收0 备注不要辣")},
        AnswerCase{"BillWithoutPrices",
                   "updatemenu",
                   kDesk,
                   {"ZDCX", G("人数2 合计76"), BillLine(G("宫保鸡丁"), "2", G("份"), "", "")},
                   "desk[rens=2 waiter= bill=A1 state=6]=A1; row[id=02001 gds=02001 Var= qty=2 "
                   "dw=份 stat=1 Void= Exp= fs= kw= prc=38 time=12:30:05 usr=w01]; " +
                       kSellOut + "dishid=3",
                   "",
                   G("人数2 合计76")},
        AnswerCase{"EmptyTable",
                   "deskdetail",
                   kDesk,
                   {"ZDCX", G("A1 空台")},
                   "desk[rens=0 waiter= bill=A1 state=1]=A1; " + kSellOut + "dishid=3",
                   "",
                   G("A1 空台")},
        AnswerCase{"NoConsumption",
                   "deskdetail",
                   kDesk,
                   {"ZDCX", G("没有消费")},
                   "desk[rens=0 waiter= bill=A1 state=6]=A1; " + kSellOut + "dishid=3",
                   "",
                   G("R1：没有消费")},
        AnswerCase{"PlainMessage",
                   "deskdetail",
                   kDesk,
                   {"ZDCX", G("请稍候")},
                   "desk[bill=A1 msg=请稍候]=A1; " + kSellOut + "dishid=3",
                   "",
                   G("R1：请稍候")},
        AnswerCase{"LockedBill",
                   "deskdetail",
                   kDesk,
                   {"ZDCX", G("桌台锁定")},
                   "",
                   G("桌台锁定"),
                   G("查询A1桌台锁定")},
        AnswerCase{"ErrorLater",
                   "deskdetail",
                   kDesk,
                   {"ZDCX", "A1", G("数据错误")},
                   "",
                   G("A1数据错误"),
                   G("查询A1A1数据错误")},
        AnswerCase{"PaidOrder",
                   "payadddish",
                   kPayOrder,
                   {"DCJZ", G("点菜成功"), G("结账完成")},
                   "desk[waiter=w01 bill=]=A1; msg=\n点菜成功\n结账完成",
                   "",
                   "\n" + G("点菜成功") + "\n" + G("结账完成")},
        AnswerCase{"PaidOrderRefused",
                   "payadddish",
                   kPayOrder,
                   {"DCJZ", G("结账失败"), G("余额不足")},
                   "",
                   "\n" + G("结账失败") + "\n" + G("余额不足"),
                   "\n" + G("结账失败") + "\n" + G("余额不足") + "payadddish"},
        AnswerCase{"CardRead",
                   "cardxiaof",
                   kCard,
                   {"ZTDK", G("0读卡成功"), kCardBill, kCardLine},
                   "card[id=8800123 cardtype=1 jine=500 bonus=0 type=金卡 cust=张三 aid=]; "
                   "jies[xiaofid=X0001 amt=128 rbt= rbtamt=12.8 jine=115.2]; stat=0",
                   "",
                   G("桌台:A1  读卡:8800123余额:500")},
        AnswerCase{"CardReadWithoutTable",
                   "cardxiaof",
                   "<a/><t/><x>X0001</x><cardid>8800123</cardid><pass>1</pass>",
                   {"ZTDK", "5", kCardBill, kCardLine},
                   "card[id=8800123 cardtype=1 jine=500 bonus=0 type=金卡 cust=张三 aid=]; "
                   "jies[xiaofid=X0001 amt=128 rbt= rbtamt=12.8 jine=115.2]; stat=5; deskid=A1",
                   "",
                   G("桌台:  读卡:8800123余额:500")},
        AnswerCase{"CardReadWrongPassword",
                   "cardxiaof",
                   kCard,
                   {"ZTDK", G("1 密码错误 ")},
                   "",
                   G("密码错误"),
                   G("桌台:A1  读卡:8800123密码错误 ")},
        AnswerCase{"CardReadLost",
                   "cardxiaof",
                   kCard,
                   {"ZTDK", G("2:卡已挂失"), kCardBill, kCardLine},
                   "",
                   G("卡已挂失"),
                   G("桌台:A1  读卡:8800123卡已挂失")},
        // A reason right after the digit loses its first character rather than half of it.
        AnswerCase{"CardReadReasonAfterTheDigit",
                   "cardxiaof",
                   kCard,
                   {"ZTDK", G("3卡已过期")},
                   "",
                   G("已过期"),
                   G("桌台:A1  读卡:8800123已过期")},
        // (The answer text drops blanks before a tag, so these lines end without blanks.)
        AnswerCase{"CardReadThreeLines",
                   "cardxiaof",
                   kCard,
                   {"ZTDK", G("0读卡"), "A1      128"},
                   "",
                   G("0读卡") + "A1      128",
                   G("0读卡") + "A1      128"},
        AnswerCase{"CardReadFailed",
                   "cardxiaof",
                   kCard,
                   {"ZTDK", G("0读卡失败"), "A1", "8800123        500"},
                   "",
                   G("0读卡失败") + "A18800123        500",
                   G("0读卡失败") + "A18800123        500"},
        AnswerCase{"Settled",
                   "jies",
                   kSettle,
                   {"DKJZ", G("结账成功"), G("找零0元")},
                   "html=结账成功找零0元",
                   "",
                   G("结账:X0001 刷卡:100 刷卡:28.5结账成功找零0元")},
        AnswerCase{"SettlementRefused",
                   "jies",
                   kSettle,
                   {"DKJZ", G("结账错误"), G("余额不足")},
                   "",
                   G("结账错误余额不足"),
                   G("结账:X0001 刷卡:100 刷卡:28.5结账错误余额不足")},
        AnswerCase{"Shared",
                   "share",
                   "<w>w01</w><t>A1</t>",
                   {"FENX", G("处理"), G("分享完成")},
                   "waiterid=w01; deskid=A1",
                   "",
                   G(" 分享, 操作员[w01], 桌台[A1]处理分享完成")},
        AnswerCase{"ShareRefused",
                   "share",
                   "<w>w01</w><t>A1</t>",
                   {"FENX", G("没有菜品")},
                   "",
                   G(" 分享, 操作员[w01], 桌台[A1]没有菜品"),
                   G(" 分享, 操作员[w01], 桌台[A1]没有菜品")},
        AnswerCase{"GamePages",
                   "game",
                   "<w>w01</w><t>A1</t>",
                   {"GAME", "2", G("http://a/1,点餐|http://b/2||http://c/3?x=1,2,评价")},
                   "stat=1; url[name=点餐]=http://a/1; url=http://b/2; "
                   "url[name=评价]=http://c/3?x=1,2",
                   "",
                   G("读取二维码, 操作员[w01], 桌台[A1]")},
        AnswerCase{"GameWithoutPages",
                   "game",
                   "<w>w01</w><t>A1</t>",
                   {"GAME", "1"},
                   "stat=0",
                   "",
                   G("读取二维码, 操作员[w01], 桌台[A1]")},
        AnswerCase{"Evaluation",
                   "pingj",
                   "<a/><t>A1</t>",
                   {"KHPJ", G("谢谢您的评价")},
                   "",
                   G("谢谢您的评价"),
                   G("谢谢您的评价")}),
    [](const auto& info) { return std::string(info.param.name); });

// A table with status 4 is answered from the catalogue alone. Send returns true and no T-file is
// written.
TEST_F(BillCommandTest, ReservedTableIsAnsweredWithoutTheFrontDesk) {
  catalogue::TZuotList& tables = catalogue_->GetZuotList();
  tables[tables.IndexOf("A1")].SetStat("4");
  ASSERT_TRUE(Send(Request(kPda, "deskdetail", "<deskid>A1</deskid>")));
  EXPECT_TRUE(client_->TFileLines().empty());
  // No sold-out file: no sellout element.
  EXPECT_EQ(Outline(), "desk[rens= bill=A1 state=4 time=]=A1");
  EXPECT_EQ(client_->LogText(), G(" 桌台状态[预订]"));
}

// rebatexiaof never reaches the front desk. It gets an empty answer under its own cmd.
TEST_F(BillCommandTest, RebateXiaofIsAnsweredAtOnceEmpty) {
  ASSERT_TRUE(Send(Request(kPda, "rebatexiaof", "<a>1</a>")));
  EXPECT_TRUE(client_->TFileLines().empty());
  EXPECT_EQ(Outline(), "");
  EXPECT_STREQ(Answer().attribute("cmd").value(), "rebatexiaof");
}

struct RefusalCase {
  const char* name;
  std::string cmd;
  std::string data;      // UTF-8 XML
  std::string describe;  // GBK
};

class BillRefusalTest : public BillCommandTest,
                        public ::testing::WithParamInterface<RefusalCase> {};

// Values that would break or change the T-file are refused before anything reaches the front
// desk, and a card password never reaches the log text.
TEST_P(BillRefusalTest, RefusesBeforeTheFrontDesk) {
  // A refused request returns true from Send, like a request answered at once, and leaves the
  // T-file empty.
  const RefusalCase& c = GetParam();
  ASSERT_TRUE(Send(Request(kPda, c.cmd, c.data)));
  EXPECT_TRUE(client_->TFileLines().empty());
  EXPECT_EQ(ErrorDescribe(), DescribeText(c.describe));
  EXPECT_EQ(client_->LogText().find("secret"), std::string::npos) << client_->LogText();
}

const std::string kCardFields = "<a/><t>A1</t><x>X0001</x>";

// The limits tested are: a card number of 16 characters is refused for cardxiaof, and 13 for
// payadddish. A password of 36 characters is refused, and so is a 10-digit settle amount or an
// 8-digit cash amount. The amount 1O0 is refused because it is not a number.
INSTANTIATE_TEST_SUITE_P(
    Values, BillRefusalTest,
    ::testing::Values(
        RefusalCase{"DeskDetailWithoutTable", "deskdetail", "<deskid> </deskid>",
                    G("没有台号，请选择桌台！")},
        RefusalCase{"CardWithLineBreak", "cardxiaof",
                    kCardFields + "<cardid>8800&#10;123</cardid><pass>secret</pass>",
                    G("卡号不能含有空格或换行")},
        RefusalCase{"CardWithBlank", "cardxiaof",
                    kCardFields + "<cardid>8800 123</cardid><pass>secret</pass>",
                    G("卡号不能含有空格或换行")},
        RefusalCase{"CardTooLong", "cardxiaof",
                    kCardFields + "<cardid>1234567890123456</cardid><pass>secret</pass>",
                    G("卡号太长，最多15位")},
        RefusalCase{"NoCard", "cardxiaof", kCardFields + "<pass>secret</pass>",
                    G("没有卡号，请刷卡")},
        RefusalCase{"PasswordWithLineBreak", "cardxiaof",
                    kCardFields + "<cardid>8800123</cardid><pass>secret&#13;&#10;ZTDK</pass>",
                    G("密码不能含有换行或控制字符")},
        RefusalCase{
            "PasswordTooLong", "cardxiaof",
            kCardFields + "<cardid>8800123</cardid><pass>secret" + std::string(30, '9') + "</pass>",
            G("密码太长，最多32位")},
        RefusalCase{"SettleAmountNoNumber", "jies",
                    kCardFields + "<d/><e/><list><i uid=\"1\" fk=\"1O0\" cardid=\"1\"/></list>",
                    G("刷卡金额不正确：1O0")},
        RefusalCase{"SettleAmountTooWide", "jies",
                    kCardFields + "<d/><e/><list><i uid=\"1\" fk=\"1234567890\"/></list>",
                    G("刷卡金额不正确：1234567890")},
        RefusalCase{
            "SettleCardWithLineBreak", "jies",
            kCardFields + "<d/><e/><list><i uid=\"1\" fk=\"1\" cardid=\"88&#10;01\"/></list>",
            G("卡号不能含有空格或换行")},
        RefusalCase{"SettleWithoutPayments", "jies", kCardFields, G("没有付款方式")},
        RefusalCase{
            "PayOrderWithoutTable", "payadddish",
            "<t/><p/><w>w01</w><d/><e/><f/><list><i uid=\"3\" gds=\"02001\" qty=\"1\"/></list>",
            G("请重新选择桌台后下单！")},
        RefusalCase{"PayOrderCashTooWide", "payadddish",
                    "<t>A1</t><p/><w>w01</w><d/><e/><f/><list><i uid=\"3\" gds=\"02001\" "
                    "qty=\"1\"/></list><cash>12345678</cash>",
                    G("现金金额不正确：12345678")},
        RefusalCase{"PayOrderCardTooLong", "payadddish",
                    "<t>A1</t><p/><w>w01</w><d/><e/><f/><list><i uid=\"3\" gds=\"02001\" "
                    "qty=\"1\"/></list><cardid>1234567890123</cardid>",
                    G("卡号太长，最多12位")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BillCommandTest, PayOrderNeverTakesTheMenuPrice) {
  ASSERT_FALSE(Send(Request(kPda, "payadddish",
                            "<t>A1</t><p/><w>w01</w><d/><e/><f/>"
                            "<list><i uid=\"3\" gds=\"02001\" qty=\"1\" price=\"\"/></list>")));
  // The menu says 38; the device sent no price, and none is sent on.
  EXPECT_EQ(client_->TFileLines().at(2).substr(8 + 6 + 5 + 13 + 3 + 2 + 9, 9), std::string(9, ' '));
  EXPECT_EQ(client_->TFileLines().at(1),
            "A1      HH-PDA- " + std::string(21, ' ') + "02:00:03 " + std::string(12, ' '));
}

// DishCount only moves from 3 to 5 after a successful answer. The third send reuses uids already
// booked, so it is still sent, and the log records 重复单号.
TEST_F(BillCommandTest, PaidOrderBooksTheOrderNumbersOnlyOnSuccess) {
  ASSERT_FALSE(Send(Request(kPda, "payadddish", kPayOrder)));
  Reply({"DCJZ", G("结账失败")});
  EXPECT_EQ(Pda().DishCount, 3);
  ASSERT_FALSE(Send(Request(kPda, "payadddish", kPayOrder)));
  Reply({"DCJZ", G("点菜成功")});
  EXPECT_EQ(Pda().DishCount, 5);
  // Sent again under the same numbers: the front desk gets it (it tells a repeat by the order
  // stamp), the numbers go to the log.
  ASSERT_FALSE(Send(Request(kPda, "payadddish", kPayOrder)));
  EXPECT_NE(client_->LogText().find(G("重复单号:")), std::string::npos) << client_->LogText();
}

// The password appears only as the last T-file line. The log never holds it, either before or
// after the front desk's answer.
TEST_F(BillCommandTest, CardPasswordNeverReachesTheLog) {
  ASSERT_FALSE(Send(
      Request(kPda, "cardxiaof", kCardFields + "<cardid>8800123</cardid><pass>secret7</pass>")));
  EXPECT_EQ(client_->TFileLines().back(), "secret7");
  EXPECT_EQ(client_->LogText().find("secret7"), std::string::npos);
  Reply({"ZTDK", G("0读卡失败")});
  EXPECT_EQ(client_->LogText().find("secret7"), std::string::npos);
}

}  // namespace
}  // namespace orvanta::waiterhub::testing
