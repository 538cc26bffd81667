// Devices the gateway must stand up to, on the real gateway with frontdesk-sim: devices outside
// the registry refused before the front desk, a database phrase that a device wrote and the front
// desk quoted back, answers a device does not read, and one address holding many connections.
#include <thread>

#include "gateway_fixture.h"
#include "order_words.h"
#include "platform/file_names.h"
#include "platform/files.h"
#include "support/gbk.h"
#include "text/codec.h"

namespace orvanta::e2e {
namespace {

using orvanta::testing::G;
using Words = std::vector<std::string>;

using HostileDeviceTest = GatewayTest;

// Registered in the demo's wxlist0.dat as devices 0001 and 0002.
const std::string kWaiterDevice = "DEVCLIENT01";
const std::string kOtherDevice = "DEVCLIENT02";
// Any positive handle serves as the watchdog: the automatic shutdown is then armed.
const std::string kWatchdog = "999999";

std::filesystem::path CommandFile(const std::filesystem::path& home) {
  return platform::ResolveName(home, "TXT\\T1.TXT");
}

TEST_F(HostileDeviceTest, DevicesOutsideTheRegistryAreRefusedBeforeTheFrontDesk) {
  StartGateway();
  auto connection = Connect();
  const std::string intruder = "X9";

  // check is for every device; login refuses by itself, with the text every other command gets.
  const DeviceAnswer check = Ask(*connection, Request("check", {}, intruder));
  EXPECT_FALSE(check.IsError()) << check.text;
  EXPECT_TRUE(check.Data().child("time")) << check.text;
  const std::vector<std::pair<std::string, Words>> commands = {
      {"login", {"001", "1111", "openuid=x9"}},
      {"opendesk", {"001", "desk=(0103,4,001)"}},
      {"changedesk", {"001", "0103", "", "0104"}},
      {"deskunion", {"001", "", "", "0105", "0104"}},
      {"cleardesk", {"001", "0104"}},
      {"call", {"001", "0103", "param1=加水"}},
      {"deskstate", {"01", ""}},
  };
  for (const auto& [cmd, words] : commands) {
    const DeviceAnswer answer = Ask(*connection, RequestFromWords(cmd, words, intruder));
    EXPECT_TRUE(answer.IsError()) << cmd << ": " << answer.text;
    EXPECT_EQ(answer.Field("describe"), "设备未登记，请在接口设置中添加：" + intruder) << cmd;
    EXPECT_EQ(answer.Field("ackcommand"), cmd);
  }
  // Nothing reached the front desk.
  EXPECT_FALSE(std::filesystem::exists(CommandFile(Home())));
  EXPECT_EQ(ProcessOutput().find("answered"), std::string::npos) << ProcessOutput();

  // A registered device works without logging in: the registry is what admits a device, and the
  // front desk learns its number from the command.
  const DeviceAnswer opened =
      Ask(*connection, RequestFromWords("opendesk", {"001", "desk=(0103,4,001)"}, kOtherDevice));
  EXPECT_FALSE(opened.IsError()) << opened.text;
  EXPECT_EQ(text::GbkToUtf8(platform::ReadFile(CommandFile(Home())).value_or("")).substr(0, 9),
            "KT   0002");
}

TEST_F(HostileDeviceTest, DatabasePhraseADeviceWroteDoesNotCloseTheGateway) {
  StartGateway({.gatewayArguments = {kWatchdog}});
  auto connection = Connect();
  // frontdesk-sim quotes the service call's note in its answer.
  const DeviceAnswer call =
      Ask(*connection, RequestFromWords("call", {"001", "0101", "param1=连接异常"}, kWaiterDevice));
  EXPECT_NE(call.Field("describe").find("连接异常"), std::string::npos) << call.text;

  // The automatic shutdown would come with the gateway's next one-second tick.
  std::this_thread::sleep_for(2500ms);
  EXPECT_FALSE(FrontDeskEnded(0ms)) << ProcessOutput();
  const DeviceAnswer check = Ask(*connection, Request("check", {}, kWaiterDevice));
  EXPECT_FALSE(check.IsError()) << check.text;
  EXPECT_EQ(text::GbkToUtf8(DailyLog()).find("自动关闭！"), std::string::npos);
}

TEST_F(HostileDeviceTest, DatabasePhraseStoredEarlierAndQuotedInABillDoesNotCloseTheGateway) {
  StartGateway({.gatewayArguments = {kWatchdog}});
  auto connection = Connect();
  const DeviceAnswer opened =
      Ask(*connection, RequestFromWords("opendesk", {"001", "desk=(0101,2,001)"}, kWaiterDevice));
  ASSERT_FALSE(opened.IsError()) << opened.text;
  // The phrase as the taste of a dish: the front desk keeps it and prints it on the bill line.
  devclient::DeviceRequest order;
  order.uid = kWaiterDevice;
  long long next = 1;
  std::string error;
  ASSERT_TRUE(devclient::BuildOrderRequest({"order", "0101", "001", "02001:t=连接异常"}, &next,
                                           &order, &error))
      << error;
  const DeviceAnswer placed = Ask(*connection, order);
  ASSERT_FALSE(placed.IsError()) << placed.text;

  for (int i = 0; i < 2; ++i) {
    const DeviceAnswer bill =
        Ask(*connection, RequestFromWords("deskdetail", {"deskid=0101"}, kWaiterDevice));
    ASSERT_FALSE(bill.IsError()) << bill.text;
    EXPECT_NE(std::string(bill.Data().child("row").attribute("kw").as_string()).find("连接异常"),
              std::string::npos)
        << bill.text;
  }
  // The automatic shutdown would come with the gateway's next one-second tick.
  std::this_thread::sleep_for(2500ms);
  EXPECT_FALSE(FrontDeskEnded(0ms)) << ProcessOutput();
  EXPECT_FALSE(Ask(*connection, Request("check", {}, kWaiterDevice)).IsError());
  EXPECT_EQ(text::GbkToUtf8(DailyLog()).find("自动关闭！"), std::string::npos);
}

TEST_F(HostileDeviceTest, DatabaseFailureOfTheFrontDeskStillClosesTheGateway) {
  StartGateway({.prepare =
                    [](const std::filesystem::path& home) {
                      platform::WriteFileAtomically(home / "frontdesk" / "HJ.TXT",
                                                    "HJ   0001\r\n" + G("数据库连接异常") + "\r\n");
                    },
                .gatewayArguments = {kWatchdog}});
  auto connection = Connect();
  const DeviceAnswer call =
      Ask(*connection, RequestFromWords("call", {"001", "0101", "param1=加水"}, kWaiterDevice));
  EXPECT_EQ(call.Field("describe"), "数据库连接异常") << call.text;
  // The gateway closes itself for its watchdog to start it again; frontdesk-sim ends with it.
  ASSERT_TRUE(FrontDeskEnded(kStopBound)) << ProcessOutput();
  EXPECT_NE(text::GbkToUtf8(DailyLog()).find("  自动关闭！"), std::string::npos) << DailyLog();
}

TEST_F(HostileDeviceTest, AnswersADeviceDoesNotReadWaitForItWhileOthersAreServed) {
  StartGateway();
  // Far more answers than the sockets buffer: the gateway stops reading this device until it
  // reads, instead of holding the answers.
  constexpr int kRequests = 30000;
  std::string requests;
  for (int i = 0; i < kRequests; ++i) {
    devclient::DeviceRequest request = Request("check", {}, kWaiterDevice);
    request.seq = std::to_string(i);
    requests += devclient::BuildRequest(request, devclient::Encoding::Gbk);
  }
  auto greedy = Connect();
  std::thread sender([&] { EXPECT_TRUE(greedy->Send(requests)); });

  std::this_thread::sleep_for(1s);
  auto other = Connect();
  const DeviceAnswer answer = Ask(*other, Request("check", {}, kOtherDevice));
  EXPECT_FALSE(answer.IsError()) << answer.text;

  int answered = 0;
  while (answered < kRequests && greedy->ReadAnswer(false, kAnswerBound)) ++answered;
  sender.join();
  EXPECT_EQ(answered, kRequests);
}

TEST_F(HostileDeviceTest, AnAddressPastItsConnectionLimitGivesUpItsLongestIdleConnection) {
  StartGateway();
  // Connections from one address, each asked once so that the gateway surely has them all.
  std::vector<std::unique_ptr<devclient::DeviceConnection>> held;
  for (int i = 0; i < 64; ++i) {
    held.push_back(Connect());
    Ask(*held.back(), Request("check", {}, kWaiterDevice));
  }
  auto newest = Connect();
  const DeviceAnswer answer = Ask(*newest, Request("check", {}, kOtherDevice));
  EXPECT_FALSE(answer.IsError()) << answer.text;
  bool closed = false;
  EXPECT_FALSE(ReadAnswer(*held.front(), false, &closed, 2s));
  EXPECT_TRUE(closed) << "the longest idle connection is still open";
  // The others keep theirs.
  EXPECT_FALSE(Ask(*held.back(), Request("check", {}, kWaiterDevice)).IsError());
}

}  // namespace
}  // namespace orvanta::e2e
