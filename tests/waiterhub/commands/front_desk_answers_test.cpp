// How each command turns the front desk's answer into the device's answer and the log text: the
// fields on success, the front desk's own wording when it refuses.
#include <gtest/gtest.h>

#include "waiterhub/commands/command_fixture.h"
#include "waiterhub/protocol/answer_format.h"

namespace orvanta::waiterhub::testing {

using protocol::DescribeText;

namespace {

// Each case is one instantiation; its name becomes the test's name.
struct AnswerCase {
  const char* name;
  std::string uid;
  std::string cmd;
  std::string data;               // request fields, UTF-8 XML
  std::vector<std::string> rpad;  // the front desk's answer, GBK
  std::string outline;            // fields on success (UTF-8); empty for a refusal
  std::string describe;           // error text of a refusal (GBK)
  // The expected log text, which for a refusal also ends with the command word.
  std::string log;                // GBK
};

class FrontDeskAnswerTest : public CommandTest, public ::testing::WithParamInterface<AnswerCase> {};

// Every case waits for the front desk, so Send is false. Reply then hands over the lines and
// builds the answer through ReturnXml.
TEST_P(FrontDeskAnswerTest, AnswersTheDevice) {
  const AnswerCase& c = GetParam();
  ASSERT_FALSE(Send(Request(c.uid, c.cmd, c.data)));
  Reply(c.rpad);
  // An empty outline marks a refusal. There the answer's cmd is "ack" and describe carries the
  // front desk's words; on success, cmd repeats the request's command.
  if (c.outline.empty()) {
    EXPECT_EQ(ErrorDescribe(), c.describe);
    EXPECT_STREQ(Answer().attribute("cmd").value(), "ack");
  } else {
    EXPECT_EQ(Outline(), c.outline);
    EXPECT_STREQ(Answer().attribute("cmd").value(), c.cmd.c_str());
  }
  EXPECT_EQ(client_->LogText(), c.log);
}

// The <e> field is the version that a successful login appends to its log text, as the case
// without <e> shows by having none.
const std::string kLogin = "<a>w01</a><b>pw</b><c/><d/><e>2.1</e><openuid>S1</openuid>";
const std::string kOpenDesk = "<a/><g><t>A1</t><n>4</n><w>w02</w></g>";
const std::string kDeskPeoples = "<w>w01</w><t>A1</t><x>X0001</x><y/><n>6</n>";
const std::string kDeskPeoplesLog = G(" 修改人数, 消费[X0001], 操作员[w01], 桌台[A1], 人数：6");
const std::string kPhone = "<w>w01</w><s>S1</s><number>13800138000</number>";

// Dish lines of a phone login: code 1-5, quantity 6-9, flags 14-17, tastes 18-57.
const std::vector<std::string> kPhoneLines = {"ZTSJ",
                                              "1 A1      04",
                                              "00101"
                                              "2   "
                                              "    "
                                              " %!!" +
                                                  G("少辣"),
                                              "00205"
                                              "1.5 "
                                              "    "
                                              "%$  ",
                                              "   ",
                                              "00300"
                                              "1   "
                                              "    "
                                              "  ! " +
                                                  G("不要香菜")};

// Across these cases a refusal joins the front desk's lines after the first, and its log adds the
// command word. setdeskpeoples puts the request's summary before the refusal. call always answers
// with an error carrying the front desk's text. In the phone login, a row id is the line's index
// among the answer lines: the dishes sit at 2, 3 and 5, and the blank line at 4 gives no row.
INSTANTIATE_TEST_SUITE_P(
    Commands, FrontDeskAnswerTest,
    ::testing::Values(
        AnswerCase{"LoginAccepted",
                   kPda,
                   "login",
                   kLogin,
                   {"DL   0012", G("1登录成功")},
                   "code=0; dishcount=3; ScaleMid=1; ScaleLarge=1; opt[ScaleMid=1 ScaleLarge=1]",
                   "",
                   G("1登录成功,版本:2.1")},
        AnswerCase{"LoginWithoutVersion",
                   kPda,
                   "login",
                   "<a>w01</a><b>pw</b>",
                   {"DL", G("1登录成功")},
                   "code=0; dishcount=3; ScaleMid=1; ScaleLarge=1; opt[ScaleMid=1 ScaleLarge=1]",
                   "",
                   G("1登录成功")},
        AnswerCase{"LoginRefused",
                   kPda,
                   "login",
                   kLogin,
                   {"DL", G("0密码错误"), G("请重新输入")},
                   "",
                   G("0密码错误请重新输入"),
                   G("0密码错误请重新输入") + "login"},
        AnswerCase{"OpenDeskOpened",
                   kPda,
                   "opendesk",
                   kOpenDesk,
                   {"KT   0012", G("开台成功"), "x"},
                   "consumeid=A1; deskid=A1; rens=4; waiterid=w02",
                   "",
                   G("开台成功") + "x"},
        AnswerCase{"OpenDeskNormal",
                   kPda,
                   "opendesk",
                   kOpenDesk,
                   {"KT", G("状态正常")},
                   "consumeid=A1; deskid=A1; rens=4; waiterid=w02",
                   "",
                   G("状态正常")},
        AnswerCase{"OpenDeskRefused",
                   kPda,
                   "opendesk",
                   kOpenDesk,
                   {"KT", G("桌台已占用"), "!"},
                   "",
                   G("桌台已占用!"),
                   G("桌台已占用!") + "opendesk"},
        AnswerCase{"ChangeDeskDone",
                   kPda,
                   "changedesk",
                   "<w>w01</w><f>A1</f><x/><t>0012</t>",
                   {"HT", G("换台成功")},
                   "waiterid=w01; msg=完成换台！",
                   "",
                   G("换台成功")},
        AnswerCase{"ChangeDeskRefused",
                   kPda,
                   "changedesk",
                   "<w>w01</w><f>A1</f><x/><t>0012</t>",
                   {"HT", G("目标桌台已占用")},
                   "",
                   G("目标桌台已占用"),
                   G("目标桌台已占用") + "changedesk"},
        AnswerCase{"ClearDeskWordOnALaterLine",
                   kPda,
                   "cleardesk",
                   "<w>w01</w><t>A1</t>",
                   {"TKT", "ok", G("清台完成")},
                   "waiterid=w01; deskid=A1",
                   "",
                   "ok" + G("清台完成")},
        AnswerCase{"ClearDeskRefused",
                   kPda,
                   "cleardesk",
                   "<w>w01</w><t>A1</t>",
                   {"TKT", G("未结账不能清台")},
                   "",
                   G("未结账不能清台"),
                   G("未结账不能清台") + "cleardesk"},
        AnswerCase{"SetDeskPeoplesDone",
                   kPda,
                   "setdeskpeoples",
                   kDeskPeoples,
                   {"XGTT", G("修改成功")},
                   "waiterid=w01; xiaofid=X0001",
                   "",
                   kDeskPeoplesLog + G(", 成功")},
        AnswerCase{"SetDeskPeoplesRefusedShowsTheRequestFirst",
                   kPda,
                   "setdeskpeoples",
                   kDeskPeoples,
                   {"XGTT", G("人数超出"), G("上限8人")},
                   "",
                   DescribeText(kDeskPeoplesLog + G("人数超出上限8人")),
                   kDeskPeoplesLog + G("人数超出上限8人") + "setdeskpeoples"},
        AnswerCase{"DeskUnionDone",
                   kPda,
                   "deskunion",
                   "<w>w01</w><a/><b/><n>B001</n><t>0012</t>",
                   {"BT", G("并台完成")},
                   "waiterid=w01",
                   "",
                   G("并台完成")},
        AnswerCase{"DeskUnionWordOnlyOnALaterLine",
                   kPda,
                   "deskunion",
                   "<w>w01</w><a/><b/><n>B001</n><t>0012</t>",
                   {"BT", G("桌台未开台"), G("完成")},
                   "",
                   G("桌台未开台完成"),
                   G("桌台未开台完成") + "deskunion"},
        AnswerCase{"CallIsAlwaysAMessage",
                   kPda,
                   "call",
                   "<a/><t>A1</t>",
                   {"HJ", G("已通知服务员"), "x"},
                   "",
                   G("已通知服务员"),
                   G("服务呼叫, 桌台编号:A1已通知服务员")},
        AnswerCase{"PhoneLoginSignedIn", kTablet, "phonenumber", kPhone, kPhoneLines,
                   "desk[rens=04 waiter=w01 bill= state=6]=A1; "
                   "row[id=2 gds=00101 qty=2 kw=少辣 Exp=1 fs=4]; "
                   "row[id=3 gds=00205 qty=1.5 kw= Exp= fs=7]; "
                   "row[id=5 gds=00300 qty=1 kw=不要香菜 Exp= fs=1]",
                   "", G("手机登录[13800138000]登录桌台")},
        AnswerCase{"PhoneLoginRefused",
                   kTablet,
                   "phonenumber",
                   kPhone,
                   {"ZTSJ", G("0未找到预订")},
                   "",
                   G("手机登录[13800138000]0未找到预订"),
                   G("手机登录[13800138000]0未找到预订") + "phonenumber"}),
    [](const auto& info) { return std::string(info.param.name); });

struct FlagCase {
  std::string flags;  // columns 14-17
  std::string exp;
  std::string fs;
};

// In columns 14-17 only column 15 onward is searched. A '%' there sets exp to "1". One '!' gives
// fs "1", two give "4", a lone '$' gives "7", and with " !$ " the '!' decides.
TEST(DishLineFlagsTest, AreReadFromTheSecondFlagColumnOn) {
  const FlagCase cases[] = {
      {"    ", "", ""},  {" %  ", "1", ""}, {"%   ", "", ""},  {" !! ", "", "4"},
      {" !  ", "", "1"}, {"  $ ", "", "7"}, {" !$ ", "", "1"}, {" %!!", "1", "4"},
      {"!!  ", "", "1"},  // the first "!" is outside the searched part
  };
  for (const FlagCase& c : cases) {
    // The line is a 5-byte code, a 4-byte quantity and 4 blanks, which places the flags at columns
    // 14-17 with the tastes after them.
    const std::string line =
        "00101"
        "1   "
        "    " +
        c.flags + "kw";
    const commands::DishLineFlags flags = commands::ReadDishLineFlags(line);
    EXPECT_EQ(flags.exp, c.exp) << "[" << c.flags << "]";
    EXPECT_EQ(flags.fs, c.fs) << "[" << c.flags << "]";
  }
}

TEST_F(CommandTest, OpenedTableIsReadAgainFromTheTableFile) {
  ASSERT_LT(catalogue_->GetZuotList().IndexOf("0200"), 0);
  // The refused pass comes first and must not load 0200. The opened pass then shows that only an
  // opened reply reads the table file again.
  for (const bool opened : {false, true}) {
    ASSERT_FALSE(Send(Request(kPda, "opendesk", kOpenDesk)));
    // The table file gains 0200 only after the request was sent, so finding the table can come
    // only from handling the reply.
    home_.Write("txt/包房名称表.TXT", TableFile() + "0200" + std::string(20, ' ') + "01\r\n");
    Reply({"KT", G(opened ? "开台成功" : "桌台已占用")});
    EXPECT_EQ(catalogue_->GetZuotList().IndexOf("0200") >= 0, opened);
  }
}

}  // namespace
}  // namespace orvanta::waiterhub::testing
