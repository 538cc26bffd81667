// waiterhub and shoplink started the way systemd starts a service of Type=notify with a watchdog:
// the service manager's datagram socket, named in $NOTIFY_SOCKET, hears READY=1 once the program
// serves, WATCHDOG=1 while it runs and STOPPING=1 when SIGTERM ends it.
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "child_process.h"
#include "demo_home.h"
#include "loopback.h"
#include "platform/file_names.h"
#include "platform/ini_file.h"
#include "support/temp_folder.h"

namespace orvanta::e2e {
namespace {

using namespace std::chrono_literals;

std::string Bin(const char* name) { return std::string(ORVANTA_BIN) + "/" + name; }

// Each test gets its own datagram socket, bound in SetUp before any service starts, so no
// notification sent during startup is lost; Hear reads from it and TearDown closes it.
class ServiceNotifyE2eTest : public ::testing::Test {
 protected:
  void SetUp() override {
    demo_ = MakeDemoHome(scratch_.Path());
    const std::string path = (scratch_ / "notify").string();
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The strict bound leaves at least one byte of the zero-initialised sun_path unwritten, so the
    // name memcpy copies without a NUL is still terminated.
    ASSERT_LT(path.size(), sizeof address.sun_path);
    std::memcpy(address.sun_path, path.data(), path.size());
    // SOCK_CLOEXEC keeps this descriptor out of the children; they find the socket only through
    // the path in NOTIFY_SOCKET.
    fd_ = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(fd_, 0);
    ASSERT_EQ(::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // Set only once bind has succeeded, so StartService never names a socket nobody listens on.
    socketPath_ = path;
  }
  void TearDown() override {
    // fd_ stays -1 when SetUp failed before the socket was made.
    if (fd_ >= 0) ::close(fd_);
  }

  // The program as a service: headless in the demo folder, the notify socket, a one-second
  // watchdog.
  std::unique_ptr<ChildProcess> StartService(const char* program) {
    ChildOptions options;
    options.argv = {Bin(program), "--headless", "--home", demo_.home.string()};
    options.env = {{"ORVANTA_BUS", demo_.bus.string()},
                   {"NOTIFY_SOCKET", socketPath_},
                   {"WATCHDOG_USEC", "1000000"}};
    options.output = scratch_ / (std::string(program) + ".out");
    options.deathSignal = SIGKILL;
    return std::make_unique<ChildProcess>(options);
  }

  // Waits up to `bound` for `state`; what came before it is kept in heard_.
  bool Hear(const std::string& state, std::chrono::milliseconds bound) {
    // The deadline is fixed once, so datagrams that don't match don't extend the wait: with a 5s
    // bound and 1.2s gone, poll gets 3800ms.
    const auto end = std::chrono::steady_clock::now() + bound;
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          end - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      pollfd p{fd_, POLLIN, 0};
      // A timeout or poll error ends the wait with false.
      if (::poll(&p, 1, int(left.count())) != 1) return false;
      char buffer[256];
      // Each recv takes one whole datagram; anything past 256 bytes is dropped.
      const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
      if (n < 0) continue;
      heard_.emplace_back(buffer, std::size_t(n));
      // Only a datagram equal to `state` as a whole matches.
      if (heard_.back() == state) return true;
    }
  }

  orvanta::testing::TempFolder scratch_;
  DemoHome demo_;
  std::string socketPath_;
  int fd_ = -1;
  std::vector<std::string> heard_;
};

TEST_F(ServiceNotifyE2eTest, WaiterhubIsReadyOnceItListensAndPingsUntilItStops) {
  const int port = FreeTcpAndUdpPort();
  platform::IniFile ini(platform::ResolveName(demo_.home, "radaru.ini"));
  ini.WriteString("REVUDAD", "PORT", std::to_string(port));
  // A second free port, so discovery doesn't collide with PORT.
  ini.WriteString("REVUDAD", "DISCOVERYPORT", std::to_string(FreeTcpAndUdpPort()));
  auto waiterhub = StartService("waiterhub");

  ASSERT_TRUE(Hear("READY=1", 30s)) << waiterhub->Output();
  // Checked after READY=1 to show readiness never comes before the listening socket.
  EXPECT_TRUE(AcceptsConnections(port)) << "ready before it listens";
  heard_.clear();
  EXPECT_TRUE(Hear("WATCHDOG=1", 5s));
  heard_.clear();
  EXPECT_TRUE(Hear("WATCHDOG=1", 5s)) << "the pings go on";

  waiterhub->Signal(SIGTERM);
  EXPECT_TRUE(Hear("STOPPING=1", 10s));
  ASSERT_TRUE(waiterhub->WaitFor(20s)) << waiterhub->Output();
  EXPECT_EQ(waiterhub->Finish(), 0);
}

TEST_F(ServiceNotifyE2eTest, ShoplinkIsReadyOnceTheBridgeRunsAndPingsFromItsLoop) {
  // shoplink is started only after its database is copied to the top of the home folder, as the
  // online-orders test does.
  std::filesystem::copy_file(demo_.home / "shoplink" / "vuveri.db", demo_.home / "vuveri.db");
  auto shoplink = StartService("shoplink");

  ASSERT_TRUE(Hear("READY=1", 30s)) << shoplink->Output();
  heard_.clear();
  EXPECT_TRUE(Hear("WATCHDOG=1", 5s));
  heard_.clear();
  EXPECT_TRUE(Hear("WATCHDOG=1", 5s)) << "the pings go on";

  shoplink->Signal(SIGTERM);
  EXPECT_TRUE(Hear("STOPPING=1", 10s));
  ASSERT_TRUE(shoplink->WaitFor(20s)) << shoplink->Output();
  EXPECT_EQ(shoplink->Finish(), 0);
}

}  // namespace
}  // namespace orvanta::e2e
