// The gateway with the front desk: order files relayed through frontdesk-sim, the daily log,
// the orderly shutdown by WM_CLOSE and the UDP discovery of table tablets.
#include <regex>

#include "gateway_fixture.h"
#include "loopback.h"
#include "platform/file_names.h"
#include "platform/files.h"
#include "support/gbk.h"
#include "text/codec.h"
#include "text/lines.h"

namespace orvanta::e2e {
namespace {

using orvanta::testing::G;
using Lines = std::vector<std::string>;

using FrontDeskTest = GatewayTest;

// Drops an order file the way another program does (whole, by rename) and waits for the
// gateway's copy of the front desk's answer.
std::optional<std::string> RelayOrder(const std::filesystem::path& home, const Lines& order) {
  const auto answerFile = platform::ResolveName(home, "TXT\\R0.TXT");
  std::filesystem::remove(answerFile);
  platform::WriteFileAtomically(platform::ResolveName(home, "txt\\t0.txt"), text::JoinLines(order));
  // The gateway looks once a second; the front desk answers at once.
  if (!WaitUntil([&] { return std::filesystem::exists(answerFile); }, 5s)) return {};
  return platform::ReadFile(answerFile);
}

TEST_F(FrontDeskTest, OrderFileIsRelayedToTheFrontDeskAndItsAnswerKept) {
  StartGateway();
  const Lines order = {"ZZSX 0001", "ZQE0000001"};
  const std::optional<std::string> answer = RelayOrder(Home(), order);
  ASSERT_TRUE(answer) << ProcessOutput();

  // The demo restaurant's 24 tables, all free.
  const Lines lines = text::SplitLinesCopy(*answer);
  ASSERT_EQ(lines.size(), 26u) << text::GbkToUtf8(*answer);
  EXPECT_EQ(lines[0], "ZZSX 0001");
  EXPECT_EQ(lines[1], G("总桌数:24  空闲:24  开台:0  预定:0"));
  EXPECT_FALSE(std::filesystem::exists(platform::ResolveName(Home(), "txt\\t0.txt")));
  EXPECT_EQ(platform::ReadFile(platform::ResolveName(Home(), "TXT\\T1.TXT")),
            text::JoinLines(order));
  EXPECT_NE(ProcessOutput().find("answered ZZSX"), std::string::npos) << ProcessOutput();
}

TEST_F(FrontDeskTest, CannedAnswerFileOfTheFrontDeskIsRelayed) {
  const std::string canned =
      "KT   0001\r\n" + G("开台成功") + "\r\n" + G("桌台[A01] 人数:4") + "\r\n";
  StartGateway({.prepare = [&](const std::filesystem::path& home) {
    platform::WriteFileAtomically(home / "frontdesk" / "KT.TXT", canned);
  }});
  const std::optional<std::string> answer =
      RelayOrder(Home(), {"KT   0001", G("0101 4  001   E2E00001  2  2  ")});
  ASSERT_TRUE(answer) << ProcessOutput();
  EXPECT_EQ(*answer, canned);
  EXPECT_NE(ProcessOutput().find("canned answer KT.TXT"), std::string::npos) << ProcessOutput();
}

TEST_F(FrontDeskTest, FrontDeskStateCarriesFromOneOrderToTheNext) {
  StartGateway();
  const std::optional<std::string> opened =
      RelayOrder(Home(), {"KT   0001", "0101 4  001   E2E00001  2  2  ", ""});
  ASSERT_TRUE(opened) << ProcessOutput();
  EXPECT_EQ(text::SplitLinesCopy(*opened).at(1), G("开台成功"));
  const std::optional<std::string> states = RelayOrder(Home(), {"ZZSX 0001", "ZQE0000001"});
  ASSERT_TRUE(states) << ProcessOutput();
  const Lines lines = text::SplitLinesCopy(*states);
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[1], G("总桌数:24  空闲:23  开台:1  预定:0"));
  EXPECT_EQ(lines[2], "0101" + text::Utf8ToGbk("开台") + "      ");
}

TEST_F(FrontDeskTest, DailyLogHasOneLinePerRequest) {
  StartGateway();
  auto first = Connect();
  auto second = Connect();
  Ask(*first, Request("check", {}, "LOGDEV0001"));
  Ask(*second, Request("nosuch", {}, "LOGDEV0002"), devclient::Encoding::Utf16);
  Ask(*first, Request("other", {}, "LOGDEV0001"));

  const std::string log = text::GbkToUtf8(DailyLog());
  const std::regex requestLine(R"((^|\n)\d\d:\d\d:\d\d\.\d{3},127\.0\.0\.1 ,[AU]\d+\t)");
  const auto lines = std::distance(std::sregex_iterator(log.begin(), log.end(), requestLine),
                                   std::sregex_iterator());
  EXPECT_EQ(lines, 3) << log;
  EXPECT_NE(log.find("初始化...LOGDEV0001"), std::string::npos) << log;
  EXPECT_NE(log.find("不支持的指令：nosuch"), std::string::npos) << log;
  EXPECT_NE(log.find("不支持的指令：other"), std::string::npos) << log;
}

TEST_F(FrontDeskTest, WmCloseFromTheFrontDeskShutsTheGatewayDownInOrder) {
  StartGateway();
  auto connection = Connect();
  Ask(*connection, Request("check"));
  // The gateway told the front desk its handle at start-up.
  EXPECT_NE(ProcessOutput().find("gateway announced handle"), std::string::npos) << ProcessOutput();

  EXPECT_TRUE(StopGateway()) << "had to be killed\n" << ProcessOutput();
  EXPECT_EQ(FrontDeskExitCode(), 0);

  const std::string log = text::GbkToUtf8(DailyLog());
  std::smatch stopped;
  ASSERT_TRUE(std::regex_search(
      log, stopped, std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d  接口程序关闭！\r\n)")))
      << log;
  // The last word is the program's own end.
  EXPECT_TRUE(std::regex_search(stopped.suffix().str(),
                                std::regex(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d 关闭！\r\n$)")))
      << log;
  EXPECT_NE(ProcessOutput().find("正在停止接口程序... ..."), std::string::npos) << ProcessOutput();
  // The banner was written at start.
  EXPECT_NE(log.find("电子菜谱接口 － 版本:"), std::string::npos) << log;
}

TEST_F(FrontDeskTest, GatewayThatCannotListenReportsTheFailureAndEnds) {
  const int port = FreeTcpAndUdpPort();
  TcpPortHolder taken(port);
  LaunchGateway({.settings = {{"PORT", std::to_string(port)}}});
  // The gateway ends at once; frontdesk-sim, which started it, ends with it.
  ASSERT_TRUE(FrontDeskEnded(kStopBound)) << ProcessOutput();
  EXPECT_NE(ProcessOutput().find("the gateway ended"), std::string::npos) << ProcessOutput();
  const std::string log = text::GbkToUtf8(DailyLog());
  EXPECT_NE(log.find("启动失败。\nTCP " + std::to_string(port) + ": "), std::string::npos) << log;
}

TEST_F(FrontDeskTest, DiscoveryQueryOfATableTabletIsAnsweredOnTheBroadcastAddress) {
  // Listening before the gateway starts, on the port it is told to answer to.
  UdpSocket listener("0.0.0.0", 0, /*broadcastListener=*/true);
  StartGateway({.settings = {{"DISCOVERYPORT", std::to_string(listener.Port())}},
                .prepare = [](const std::filesystem::path& home) {
                  RegisterDevice(home, "TABLET0012", 12, "#12");
                  RegisterDevice(home, "PDA0000003", 3);
                }});
  UdpSocket tablet("127.0.0.1", 0);
  // Table 99 has no tablet, and a PDA named 0003 is no tablet of table 3: neither is answered.
  ASSERT_TRUE(tablet.SendTo("127.0.0.1", Port(), "x:99:y>"));
  ASSERT_TRUE(tablet.SendTo("127.0.0.1", Port(), "x:3:y>"));
  ASSERT_TRUE(tablet.SendTo("127.0.0.1", Port(), "x:12:y>"));

  const std::optional<UdpSocket::Datagram> reply = listener.Receive(kAnswerBound);
  ASSERT_TRUE(reply) << ProcessOutput();
  EXPECT_EQ(reply->bytes, "x:12:y:TABLET0012>");
  EXPECT_TRUE(WaitUntil(
      [this] {
        const std::string out = ProcessOutput();
        return out.find(", 127.0.0.1 =>> x:12:y>") != std::string::npos &&
               out.find(", 127.0.0.255 <<= x:12:y:TABLET0012>") != std::string::npos;
      },
      kAnswerBound))
      << ProcessOutput();
}

}  // namespace
}  // namespace orvanta::e2e
