// Waiters at work on the real gateway with frontdesk-sim as the front desk: signing in, the table
// overview, opening, moving, merging and clearing tables, the number of guests, service calls and
// the guest's phone sign-in at a table tablet.
#include <regex>

#include "gateway_fixture.h"
#include "platform/file_names.h"
#include "platform/files.h"
#include "support/gbk.h"
#include "text/codec.h"
#include "text/lines.h"
#include "waiterhub/registry/mobile_mgr.h"

namespace orvanta::e2e {
namespace {

using orvanta::testing::G;
using Words = std::vector<std::string>;
using DeskStates = std::map<std::string, std::string>;  // table -> state sent (f2)

using TableCommandsTest = GatewayTest;

// The demo registry's waiter device (number 0001).
const std::string kWaiterDevice = "DEVCLIENT01";

// The tables a deskstate answer lists as not free, with the state each is sent with.
DeskStates StatesOf(const DeviceAnswer& answer) {
  DeskStates states;
  for (pugi::xml_node desk : answer.Data().children("desk")) {
    EXPECT_STREQ(desk.attribute("f3").value(), desk.attribute("f1").value()) << answer.text;
    states[desk.attribute("f1").value()] = desk.attribute("f2").value();
  }
  return states;
}

std::filesystem::path CommandFile(const std::filesystem::path& home, const char* name) {
  return platform::ResolveName(home, std::string("TXT\\") + name);
}

// Line `index` (from 0) of the last command the gateway wrote for the front desk; GBK.
std::string CommandLine(const std::filesystem::path& home, std::size_t index) {
  const std::vector<std::string> lines =
      text::SplitLinesCopy(platform::ReadFile(CommandFile(home, "T1.TXT")).value_or(""));
  return index < lines.size() ? lines[index] : "(no line " + std::to_string(index) + ")";
}

// Request lines of the daily log (one per answered request), UTF-8.
std::vector<std::string> RequestLines(const std::string& gbkLog) {
  const std::string log = text::GbkToUtf8(gbkLog);
  std::vector<std::string> lines;
  const std::regex requestLine(R"(\d\d:\d\d:\d\d\.\d{3},127\.0\.0\.1 ,[AU]\d+\t.*)");
  for (auto it = std::sregex_iterator(log.begin(), log.end(), requestLine);
       it != std::sregex_iterator(); ++it) {
    lines.push_back(it->str());
  }
  return lines;
}

TEST_F(TableCommandsTest, LoginAdmitsRegisteredDevicesAndBindsTheirFirstAcceptedSession) {
  StartGateway({.settings = {{"ScaleMid", "2"}, {"DelSend", "YES"}},
                .prepare = [](const std::filesystem::path& home) {
                  // Orders 1 to 3 of the day have come in: the next expected one is 4.
                  waiterhub::registry::TMobileMgr registry(home, 0);
                  const platform::Loaded<> loaded = registry.Load();
                  ASSERT_TRUE(loaded) << loaded.Reason();
                  ASSERT_GE(registry.SetIndexOfID(kWaiterDevice), 0);
                  for (int order = 1; order <= 3; ++order) ASSERT_TRUE(registry.bIfValid(order));
                  registry.PostValid();
                }});
  auto connection = Connect();
  auto login = [&](const std::string& uid, const std::string& password,
                   const std::string& session) {
    return Ask(
        *connection,
        RequestFromWords("login", {"001", password, "openuid=" + session, "zzld=01", "version=2.5"},
                         uid));
  };

  // An unknown UID never reaches the front desk. (A UID of 8 characters keeps the message within
  // the 40 bytes a device shows before the answer's line break blank.)
  const DeviceAnswer unknown = login("UNREG001", "1111", "session-a");
  EXPECT_TRUE(unknown.IsError()) << unknown.text;
  EXPECT_EQ(unknown.Field("describe"), "设备未登记，请在接口设置中添加：UNREG001");
  EXPECT_FALSE(std::filesystem::exists(CommandFile(Home(), "T1.TXT")));

  // The front desk's own reason; a refused attempt binds no session.
  const DeviceAnswer refused = login(kWaiterDevice, "wrongpw7", "session-b");
  EXPECT_TRUE(refused.IsError()) << refused.text;
  EXPECT_EQ(refused.Field("describe"), "0密码错误");

  const DeviceAnswer accepted = login(kWaiterDevice, "1111", "session-a");
  ASSERT_FALSE(accepted.IsError()) << accepted.text;
  EXPECT_EQ(accepted.Field("code"), "0");
  EXPECT_EQ(accepted.Field("dishcount"), "4");
  EXPECT_EQ(accepted.Field("ScaleMid"), "2");
  EXPECT_EQ(accepted.Field("ScaleLarge"), "1");
  const pugi::xml_node opt = accepted.Data().child("opt");
  EXPECT_STREQ(opt.attribute("ScaleMid").value(), "2");
  EXPECT_STREQ(opt.attribute("DelSend").value(), "1");
  EXPECT_FALSE(opt.attribute("SendClose")) << accepted.text;
  EXPECT_FALSE(opt.attribute("LongSocket")) << accepted.text;
  // The device number of the registry heads the command.
  EXPECT_EQ(CommandLine(Home(), 0), "DL   0001");

  // The same session signs in again; another one under the same UID is refused.
  EXPECT_EQ(login(kWaiterDevice, "1111", "session-a").Field("code"), "0");
  const DeviceAnswer other = login(kWaiterDevice, "1111", "session-b");
  EXPECT_TRUE(other.IsError()) << other.text;
  EXPECT_EQ(other.Field("describe"), "设备号出现异常，请重启后台! " + kWaiterDevice);

  const std::vector<std::string> lines = RequestLines(DailyLog());
  ASSERT_EQ(lines.size(), 5u) << text::GbkToUtf8(DailyLog());
  EXPECT_NE(lines[0].find("设备未登记，请在接口设置中添加：UNREG001"), std::string::npos)
      << lines[0];
  EXPECT_NE(lines[2].find("\t登录001\t"), std::string::npos) << lines[2];
  EXPECT_NE(lines[2].find("1登录成功，欢迎张伟,版本:2.5"), std::string::npos) << lines[2];
  // Passwords stay in the command file.
  EXPECT_EQ(DailyLog().find("wrongpw7"), std::string::npos);
  EXPECT_EQ(ProcessOutput().find("wrongpw7"), std::string::npos);
}

TEST_F(TableCommandsTest, TablesAreOpenedMovedMergedAndClearedAsTheOverviewShows) {
  StartGateway();
  auto connection = Connect();
  auto ask = [&](const std::string& cmd, const Words& words) {
    return Ask(*connection, RequestFromWords(cmd, words, kWaiterDevice));
  };
  auto overview = [&] {
    DeviceAnswer answer = ask("deskstate", {"01", ""});
    EXPECT_FALSE(answer.IsError()) << answer.text;
    EXPECT_EQ(answer.Field("spaceid"), "01");
    return answer;
  };

  const DeviceAnswer start = overview();
  EXPECT_EQ(StatesOf(start), DeskStates{});
  EXPECT_EQ(start.Field("msg"), "总桌数:24  空闲:24  开台:0  预定:0");

  const DeviceAnswer opened =
      ask("opendesk",
          {"001", "desk=(0101,4,001)", "param3=", "param4=", "zzld=01", "male=2", "female=2"});
  ASSERT_FALSE(opened.IsError()) << opened.text;
  EXPECT_EQ(opened.Field("consumeid"), "0101");
  EXPECT_EQ(opened.Field("deskid"), "0101");
  EXPECT_EQ(opened.Field("rens"), "4");
  EXPECT_EQ(opened.Field("waiterid"), "001");
  const DeviceAnswer twice = ask("opendesk", {"002", "desk=(0101,2,002)"});
  EXPECT_TRUE(twice.IsError()) << twice.text;
  EXPECT_EQ(twice.Field("describe"), "桌台[A01]已开台");
  const DeviceAnswer afterOpen = overview();
  EXPECT_EQ(StatesOf(afterOpen), (DeskStates{{"0101", "6"}}));
  EXPECT_EQ(afterOpen.Field("msg"), "总桌数:24  空闲:23  开台:1  预定:0");

  const DeviceAnswer moved = ask("changedesk", {"001", "0101", "", "0102"});
  ASSERT_FALSE(moved.IsError()) << moved.text;
  EXPECT_EQ(moved.Field("waiterid"), "001");
  EXPECT_EQ(moved.Field("msg"), "完成换台！");
  EXPECT_EQ(StatesOf(overview()), (DeskStates{{"0102", "6"}}));

  // Table 0104 joins 0102 (the fifth field is the table the group keeps).
  const DeviceAnswer merged = ask("deskunion", {"001", "", "", "0104", "0102"});
  ASSERT_FALSE(merged.IsError()) << merged.text;
  EXPECT_EQ(merged.Field("waiterid"), "001");
  EXPECT_EQ(StatesOf(overview()), (DeskStates{{"0102", "6"}, {"0104", "6"}}));

  const DeviceAnswer cleared = ask("cleardesk", {"001", "0102"});
  ASSERT_FALSE(cleared.IsError()) << cleared.text;
  EXPECT_EQ(cleared.Field("waiterid"), "001");
  EXPECT_EQ(cleared.Field("deskid"), "0102");
  const DeviceAnswer end = overview();
  EXPECT_EQ(StatesOf(end), DeskStates{});
  EXPECT_EQ(end.Field("msg"), "总桌数:24  空闲:24  开台:0  预定:0");

  // One line per request, with what was asked and what the front desk said.
  const std::vector<std::string> lines = RequestLines(DailyLog());
  ASSERT_EQ(lines.size(), 10u) << text::GbkToUtf8(DailyLog());
  EXPECT_NE(lines[0].find("\t桌台状态刷新\t"), std::string::npos) << lines[0];
  EXPECT_NE(lines[1].find("\t开台0101\t"), std::string::npos) << lines[1];
  EXPECT_NE(lines[1].find("开台成功桌台[A01] 人数:4"), std::string::npos) << lines[1];
  EXPECT_NE(lines[4].find("\t 换台, 桌台[0101] , 换到[0102]\t"), std::string::npos) << lines[4];
  EXPECT_NE(lines[6].find("\t 并桌, 编号[0104] , 操作员[001]\t"), std::string::npos) << lines[6];
  EXPECT_NE(lines[8].find("\t 清台, 操作员[001], 桌台[0102]\t"), std::string::npos) << lines[8];
}

TEST_F(TableCommandsTest, GuestsCallAndPhoneSignInAtAnOpenTable) {
  // The tablet of table 0105, bound to waiter 002.
  const std::string tablet = "TABLET0105";
  StartGateway({.prepare = [&](const std::filesystem::path& home) {
    RegisterDevice(home, tablet, 105, "#0105,0105,002");
  }});
  auto connection = Connect();
  auto ask = [&](const std::string& cmd, const Words& words,
                 const std::string& uid = kWaiterDevice) {
    return Ask(*connection, RequestFromWords(cmd, words, uid));
  };
  // Without a waiter id the tablet opens the table in its waiter's name.
  const DeviceAnswer opened = ask("opendesk", {"", "desk=(0105,4,)"}, tablet);
  ASSERT_FALSE(opened.IsError()) << opened.text;
  EXPECT_EQ(opened.Field("waiterid"), "002");
  EXPECT_EQ(CommandLine(Home(), 1).substr(0, 22), "0105 4  002   TABLET01");

  const DeviceAnswer guests = ask("setdeskpeoples", {"001", "0105", "0105", "", "6"});
  ASSERT_FALSE(guests.IsError()) << guests.text;
  EXPECT_EQ(guests.Field("waiterid"), "001");
  EXPECT_EQ(guests.Field("xiaofid"), "0105");
  // On a free table the waiter reads what was asked, then the front desk's reason (an error
  // text longer than 40 bytes is broken by a blank after byte 40).
  const DeviceAnswer onFreeTable = ask("setdeskpeoples", {"001", "0106", "0106", "", "6"});
  EXPECT_TRUE(onFreeTable.IsError()) << onFreeTable.text;
  EXPECT_EQ(onFreeTable.Field("describe"),
            " 修改人数, 消费[0106], 操作员[001], 桌台 [0106], 人数：6桌台未开台");

  const DeviceAnswer call = ask("call", {"", "0105", "param1=加水"}, tablet);
  EXPECT_EQ(call.Field("describe"), "已通知服务员：A05 加水") << call.text;

  // The guest count the front desk now holds comes back with the phone sign-in.
  const DeviceAnswer phone = ask("phonenumber", {"001", "0105", "number=13800000000"}, tablet);
  ASSERT_FALSE(phone.IsError()) << phone.text;
  const pugi::xml_node desk = phone.Data().child("desk");
  EXPECT_STREQ(desk.child_value(), "0105") << phone.text;
  EXPECT_STREQ(desk.attribute("rens").value(), "6");
  EXPECT_STREQ(desk.attribute("waiter").value(), "001");
  EXPECT_STREQ(desk.attribute("state").value(), "6");
  EXPECT_TRUE(desk.attribute("bill")) << phone.text;
  EXPECT_FALSE(phone.Data().child("row")) << phone.text;
  const DeviceAnswer noPhone = ask("phonenumber", {"001", "0105", "number="}, tablet);
  EXPECT_TRUE(noPhone.IsError()) << noPhone.text;
  EXPECT_EQ(noPhone.Field("describe"), "手机登录[]0请输入手机号码");

  const std::vector<std::string> lines = RequestLines(DailyLog());
  ASSERT_EQ(lines.size(), 6u) << text::GbkToUtf8(DailyLog());
  EXPECT_NE(lines[1].find(" 修改人数, 消费[0105], 操作员[001], 桌台[0105], 人数：6, 成功"),
            std::string::npos)
      << lines[1];
  EXPECT_NE(lines[3].find("服务呼叫, 桌台编号:0105已通知服务员：A05 加水"), std::string::npos)
      << lines[3];
  EXPECT_NE(lines[4].find("手机登录[13800000000]登录桌台"), std::string::npos) << lines[4];
}

TEST_F(TableCommandsTest, DeskStateIsAnsweredFromTheTableStateFileWithoutTheFrontDesk) {
  StartGateway({.prepare = [](const std::filesystem::path& home) {
    const std::vector<std::string> states = {
        G("总桌数:24  空闲:20  开台:2  预定:1  其他:1"),
        G("101 开台"),  // short form; the table list names it 0101
        G("0102预定      "),
        G("0103空闲      05"),  // free: nothing sent, whatever its code
        G("0201清洁中    "),    // any other state is in use, with its text
        G("0202开台      07"),  // the state code is sent instead
        G("9999开台      "),    // not a table of this restaurant
    };
    platform::WriteFileAtomically(platform::ResolveName(home, "txt\\餐台状态表.TXT"),
                                  text::JoinLines(states));
  }});
  auto connection = Connect();
  const DeviceAnswer answer =
      Ask(*connection, RequestFromWords("deskstate", {"02", "0201"}, kWaiterDevice));
  ASSERT_FALSE(answer.IsError()) << answer.text;
  EXPECT_EQ(StatesOf(answer),
            (DeskStates{{"0101", "6"}, {"0102", "4"}, {"0201", "6"}, {"0202", "07"}}));
  for (pugi::xml_node desk : answer.Data().children("desk")) {
    const std::string table = desk.attribute("f1").value();
    EXPECT_EQ(desk.attribute("f8").value(), std::string(table == "0201" ? "清洁中" : "")) << table;
  }
  EXPECT_EQ(answer.Field("msg"), "总桌数:24  空闲:20  开台:2  预定:1  其他:1");
  EXPECT_EQ(answer.Field("spaceid"), "02");
  EXPECT_EQ(answer.Field("deskid"), "0201");

  // No command went to the front desk.
  EXPECT_FALSE(std::filesystem::exists(CommandFile(Home(), "T1.TXT")));
  EXPECT_EQ(ProcessOutput().find("answered ZZSX"), std::string::npos) << ProcessOutput();
  const std::vector<std::string> lines = RequestLines(DailyLog());
  ASSERT_EQ(lines.size(), 1u) << text::GbkToUtf8(DailyLog());
  EXPECT_NE(lines[0].find("\t刷新,A"), std::string::npos) << lines[0];
}

}  // namespace
}  // namespace orvanta::e2e
