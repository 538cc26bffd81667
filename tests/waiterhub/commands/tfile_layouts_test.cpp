// The T-file each table and session command hands to the front desk, byte for byte, and the log
// text of the request.
#include <gtest/gtest.h>

#include "waiterhub/commands/command_fixture.h"

namespace orvanta::waiterhub::testing {
namespace {

// One parameterized case: `name` becomes the test's suffix through the naming lambda, so it must
// be unique and made only of letters, digits and underscores; `uid` picks the sending device (kPda
// or kTablet) and `cmd` the command the fixture dispatches.
struct TFileCase {
  const char* name;
  std::string uid;
  std::string cmd;
  std::string data;                // request fields, UTF-8 XML
  std::vector<std::string> tfile;  // GBK lines, header first
  std::string log;                 // GBK
};

// Gets the fixture's client and registry from CommandTest and runs once for every TFileCase listed
// in INSTANTIATE_TEST_SUITE_P below.
class TFileLayoutTest : public CommandTest, public ::testing::WithParamInterface<TFileCase> {};

TEST_P(TFileLayoutTest, WritesTheCommandFile) {
  const TFileCase& c = GetParam();
  // These commands make Send return false. The divide test further down pairs a true return with
  // an immediate answer and no T-file.
  ASSERT_FALSE(Send(Request(c.uid, c.cmd, c.data)));
  // The whole vector is compared, so a missing trailing pad space, an extra line or a lost empty
  // line each fails the case.
  EXPECT_EQ(client_->TFileLines(), c.tfile);
  // The log text is checked separately because it need not match the T-file: login logs the uncut
  // waiter "w0001x" while the T-file keeps five characters.
  EXPECT_EQ(client_->LogText(), c.log);
}

// Table A1, four guests, waiter w02. The two opendesk cases share it and differ only in the fields
// appended after it, which decide whether the file has three or four lines.
const std::string kOpenDeskGroup = "<a>x</a><g><t>A1</t><n>4</n><w>w02</w></g>";

// Fields are fixed width. Login keeps five characters of the waiter ("w0001x" becomes "w0001") and
// eight of the password ("secret999" becomes "secret99"), while short values are padded with
// spaces ("w1" to five, "pw" to eight). In changedesk, "A包房十二" is 9 GBK bytes; the 8-byte field
// keeps 7 of them plus one space rather than half a character. An empty <w/> in opendesk takes w01
// from the registry. A line break inside a value becomes a space, so "DC   0001" cannot start a
// line of its own.
INSTANTIATE_TEST_SUITE_P(
    Commands, TFileLayoutTest,
    ::testing::Values(
        TFileCase{"LoginCutsWaiterAndPassword",
                  kPda,
                  "login",
                  "<a>w0001x</a><b>secret999</b><c/><d/><e>2.1</e><openuid>S1</openuid>"
                  "<zzld>二楼</zzld><deskid>A1</deskid>",
                  {"DL   0012", "ZQEDA-0012 w0001secret99", "A1   " + G("二楼")},
                  G("登录") + "w0001x"},
        TFileCase{"LoginPadsShortValues",
                  kPda,
                  "login",
                  "<a>w1</a><b>pw</b>",
                  {"DL   0012", "ZQEDA-0012 w1   pw      ", "     "},
                  G("登录") + "w1"},
        TFileCase{"DeskStateWithoutStateFile",
                  kPda,
                  "deskstate",
                  "<a>01</a><b>A1</b>",
                  {"ZZSX 0012", "ZQEDA-0012"},
                  G("桌台状态刷新")},
        TFileCase{"OpenDeskWithoutFloorAreaHasThreeLines",
                  kPda,
                  "opendesk",
                  kOpenDeskGroup +
                      "<param3>P3</param3><param4>备注</param4><male>2</male><female>1</female>",
                  {"KT   0012", "A1   4  w02   HH-PDA-0  2  1  ",
                   "P3   " + G("备注") + std::string(16, ' ')},
                  G("开台") + "A1"},
        TFileCase{"OpenDeskWithFloorAreaHasFourLines",
                  kPda,
                  "opendesk",
                  kOpenDeskGroup + "<zzld>二楼</zzld>",
                  {"KT   0012", "A1   4  w02   HH-PDA-0        ", std::string(25, ' '), G("二楼")},
                  G("开台") + "A1"},
        TFileCase{"OpenDeskTakesTheWaiterFromTheRegistry",
                  kPda,
                  "opendesk",
                  "<a/><g><t>0012</t><n>10</n><w/></g>",
                  {"KT   0012", "0012 10 w01   HH-PDA-0        ", std::string(25, ' ')},
                  G("开台") + "0012"},
        TFileCase{"ChangeDeskNeverSplitsACharacter",
                  kPda,
                  "changedesk",
                  "<w>w01</w><f>A包房十二</f><x/><t>0012</t>",
                  {"HT   0012", "A" + G("包房十") + " 0012    HH-PDA-0"},
                  G(" 换台, 桌台[A包房十二] , 换到[0012]")},
        TFileCase{"ClearDesk",
                  kPda,
                  "cleardesk",
                  "<w>w01</w><t>A1</t>",
                  {"TKT  0012", "A1      "},
                  G(" 清台, 操作员[w01], 桌台[A1]")},
        TFileCase{"SetDeskPeoples",
                  kPda,
                  "setdeskpeoples",
                  "<w>w01</w><t>A1</t><x>X0001</x><y/><n>6</n><param3>P3</param3>"
                  "<param4>加座</param4>",
                  {"XGTT 0012", "A1      6  P3    HH-PDA-0", G("加座")},
                  G(" 修改人数, 消费[X0001], 操作员[w01], 桌台[A1], 人数：6")},
        TFileCase{"DeskUnionPutsTheTableFirst",
                  kPda,
                  "deskunion",
                  "<w>w01</w><a/><b/><n>B001</n><t>0012</t>",
                  {"BT   0012", "0012    B001    HH-PDA-0"},
                  G(" 并桌, 编号[B001] , 操作员[w01]")},
        TFileCase{"CallWithoutNote",
                  kPda,
                  "call",
                  "<a/><t>A1</t>",
                  {"HJ   0012", "A1      HH-PDA-0"},
                  G("服务呼叫, 桌台编号:A1")},
        TFileCase{"CallWithNote",
                  kPda,
                  "call",
                  "<a/><t>A1</t><param1>加水</param1>",
                  {"HJ   0012", "A1      HH-PDA-0", G("加水")},
                  G("服务呼叫, 桌台编号:A1")},
        TFileCase{"LineBreakInAValueAddsNoLine",
                  kPda,
                  "call",
                  "<a/><t>A1</t><param1>加水&#10;DC   0001</param1>",
                  {"HJ   0012", "A1      HH-PDA-0", G("加水") + " DC   0001"},
                  G("服务呼叫, 桌台编号:A1")},
        TFileCase{"PhoneNumberFromATableTablet",
                  kTablet,
                  "phonenumber",
                  "<w>w01</w><s>S1</s><number>13800138000</number>",
                  {"ZTSJ #A1", "S1      13800138000 TAB-30  "},
                  G("手机登录[13800138000]")}),
    [](const auto& info) { return std::string(info.param.name); });

// An empty "waiterhub" file in the home folder switches login to the fixed terminal "ZQE0101010"
// in place of the device-derived "ZQEDA-0012". at(1) throws if fewer than two lines were written.
TEST_F(CommandTest, LoginOfTheMainInstallationUsesTheFixedTerminal) {
  home_.Write("waiterhub", "");
  ASSERT_FALSE(Send(Request(kPda, "login", "<a>w1</a><b>pw</b>")));
  EXPECT_EQ(client_->TFileLines().at(1), "ZQE0101010 w1   pw      ");
}

// divide makes Send return true and is answered straight away. No T-file is written and Outline
// stays empty, but the answer still carries cmd="divide".
TEST_F(CommandTest, DivideIsAnsweredAtOnceWithoutFields) {
  ASSERT_TRUE(Send(Request(kPda, "divide", "<a>w01</a><b>A1</b><c>1</c><d>2</d><e>3</e>")));
  EXPECT_TRUE(client_->TFileLines().empty());
  EXPECT_EQ(Outline(), "");
  EXPECT_STREQ(Answer().attribute("cmd").value(), "divide");
}

}  // namespace
}  // namespace orvanta::waiterhub::testing
