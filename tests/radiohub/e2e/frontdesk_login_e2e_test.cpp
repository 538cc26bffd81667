// frontdesk-sim as radiohub's front desk for the login that opens radiohub's window: this test
// plays radiohub on the message bus (its window title, DL.Txt and 1280 (0, 10)) beside a gateway
// that announced itself, whose answers must keep going to its own window.
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "child_process.h"
#include "demo_home.h"
#include "platform/files.h"
#include "platform/message_bus.h"
#include "support/temp_folder.h"
#include "wait_until.h"

namespace orvanta::e2e {
namespace {

using namespace std::chrono_literals;

TEST(FrontDeskLogin, TheUserFileDecidesAndAnswersGoToTheirOwnWindows) {
  orvanta::testing::TempFolder scratch;
  const DemoHome demo = MakeDemoHome(scratch.Path());
  const auto& home = demo.home;
  const auto& bus = demo.bus;
  ChildProcess desk(
      ChildOptions{{std::string(ORVANTA_BIN) + "/frontdesk-sim", "--home", home.string()},
                   {{"ORVANTA_BUS", bus.string()}},
                   scratch / "frontdesk.log",
                   SIGKILL});
  std::int64_t deskHandle = 0;
  ASSERT_TRUE(WaitUntil(
      [&] {
        const std::string out = desk.Output();
        const auto at = out.find("frontdesk-sim: handle ");
        if (at == std::string::npos) return false;
        deskHandle = std::stoll(out.substr(at + 22));
        return true;
      },
      10s))
      << desk.Output();

  // A gateway (a handle far from any process id) announces itself. A login arriving before any
  // radiohub is known is still a login, not a gateway of handle 10: the gateway's answers keep
  // going to the gateway.
  const std::int64_t gatewayHandle = 2000000000 + ::getpid() % 100000;
  platform::BusEndpoint gateway(gatewayHandle, bus);
  ASSERT_TRUE(platform::PostBusMessage(deskHandle, {1280, 0, gatewayHandle}, bus));
  const auto request = home / "txt" / "DL.Txt";
  platform::WriteFileAtomically(request, "001  1111\r\n");
  ASSERT_TRUE(platform::PostBusMessage(deskHandle, {1280, 0, 10}, bus));
  ASSERT_TRUE(
      WaitUntil([&] { return desk.Output().find("no radiohub window") != std::string::npos; }, 10s))
      << desk.Output();
  platform::WriteFileAtomically(home / "txt" / "T1.TXT", "ZZSX 0001\r\nZQE0000001\r\n");
  ASSERT_TRUE(platform::PostBusMessage(deskHandle, {1280, 0, 1}, bus));
  const auto answered = gateway.Receive(10s);
  ASSERT_TRUE(answered) << desk.Output();
  EXPECT_EQ(answered->msg, 1280);
  EXPECT_EQ(desk.Output().find("gateway announced handle 10\n"), std::string::npos)
      << desk.Output();

  // radiohub, found by its window title (it announced itself before this front desk started).
  platform::BusEndpoint radiohub(::getpid(), bus);
  ASSERT_TRUE(radiohub.RegisterTitle("radiohub"));
  struct Case {
    const char* written;  // DL.Txt as radiohub's login writes it
    const char* verdict;
    const char* logged;
  } cases[] = {
      {"001  1111\r\n", "1\r\n", "operator 001 accepted"},
      {"001  9999\r\n", "0\r\n", "operator 001 refused: wrong password"},
      {"42   1111\r\n", "0\r\n", "operator 42 refused: no such user"},
      {"002  2222\r\n", "1\r\n", "operator 002 accepted"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.written);
    platform::WriteFileAtomically(request, c.written);
    ASSERT_TRUE(platform::PostBusMessage(deskHandle, {1280, 0, 10}, bus));
    const auto answer = radiohub.Receive(10s);
    ASSERT_TRUE(answer) << desk.Output();
    EXPECT_EQ(*answer, (platform::BusMessage{1280, 0, 10}));
    EXPECT_EQ(platform::ReadFile(request), c.verdict);
    EXPECT_NE(desk.Output().find(c.logged), std::string::npos) << desk.Output();
  }
  // The passwords were never shown.
  EXPECT_EQ(desk.Output().find("1111"), std::string::npos) << desk.Output();
  EXPECT_EQ(desk.Output().find("9999"), std::string::npos) << desk.Output();

  // radiohub's WM_CLOSE at its end is its goodbye, not the front desk's close: a second one is.
  ASSERT_TRUE(platform::PostBusMessage(deskHandle, {16, 0, 0}, bus));
  ASSERT_TRUE(WaitUntil([&] { return desk.Output().find("has ended") != std::string::npos; }, 10s))
      << desk.Output();
  EXPECT_TRUE(desk.Running());
  ASSERT_TRUE(platform::PostBusMessage(deskHandle, {16, 0, 0}, bus));
  EXPECT_TRUE(desk.WaitFor(10s)) << desk.Output();
}

}  // namespace
}  // namespace orvanta::e2e
