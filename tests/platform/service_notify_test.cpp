/*
 * Checks the service-manager notification helpers against a real Unix datagram socket bound in a
 * temporary folder. NotifyReady, NotifyWatchdog and NotifyStopping each send one state line,
 * WatchdogInterval reads WATCHDOG_USEC and WATCHDOG_PID, and WatchdogPacer limits how often a
 * watchdog ping goes out. The fixture saves and clears the three variables so every test starts
 * with none set, binds the socket without announcing it, and restores the saved values in
 * TearDown.
 */
#include "platform/service_notify.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "support/temp_folder.h"

namespace orvanta::platform {
namespace {
using namespace std::chrono_literals;

// A service manager's notification socket: a Unix datagram socket named in $NOTIFY_SOCKET, as
// systemd sets it for a unit of Type=notify. The watchdog variables are set and cleared with it.
class NotifySocket : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : kVariables) {
      if (const char* value = std::getenv(name)) saved_.emplace_back(name, value);
      ::unsetenv(name);
    }
    const std::string path = (temp_ / "notify").string();
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // A sockaddr_un path must fit sun_path; requiring it to be shorter keeps the zero byte from
    // the value-initialised struct as its terminator.
    ASSERT_LT(path.size(), sizeof address.sun_path);
    std::memcpy(address.sun_path, path.data(), path.size());
    fd_ = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(fd_, 0);
    ASSERT_EQ(::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    path_ = path;
  }
  void TearDown() override {
    if (fd_ >= 0) ::close(fd_);
    for (const char* name : kVariables) ::unsetenv(name);
    for (const auto& [name, value] : saved_) ::setenv(name.c_str(), value.c_str(), 1);
  }

  // The socket is only announced when a test asks, so other tests can check what happens with
  // NOTIFY_SOCKET unset.
  void Listen() { ::setenv("NOTIFY_SOCKET", path_.c_str(), 1); }

  // The next datagram the service manager got, or nullopt when none came.
  std::optional<std::string> Next() {
    pollfd p{fd_, POLLIN, 0};
    // A zero timeout only looks at what is already queued; each notify call has returned, and its
    // datagram is queued, before Next is called.
    if (::poll(&p, 1, 0) != 1) return std::nullopt;
    // 256 bytes is more than the short state lines need, so none is cut off.
    char buffer[256];
    const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
    if (n < 0) return std::nullopt;
    return std::string(buffer, std::size_t(n));
  }

  static constexpr const char* kVariables[] = {"NOTIFY_SOCKET", "WATCHDOG_USEC", "WATCHDOG_PID"};
  std::vector<std::pair<std::string, std::string>> saved_;
  testing::TempFolder temp_;
  std::string path_;
  int fd_ = -1;
};

TEST_F(NotifySocket, EachStateReachesTheServiceManager) {
  Listen();
  EXPECT_TRUE(NotifyReady());
  EXPECT_EQ(Next(), "READY=1");
  EXPECT_TRUE(NotifyWatchdog());
  EXPECT_EQ(Next(), "WATCHDOG=1");
  EXPECT_TRUE(NotifyStopping());
  EXPECT_EQ(Next(), "STOPPING=1");
  // After the three datagrams nothing else is queued, so each call sends exactly one.
  EXPECT_EQ(Next(), std::nullopt);
}

TEST_F(NotifySocket, WithoutNotifySocketNothingIsSent) {
  EXPECT_FALSE(NotifyReady());
  EXPECT_FALSE(NotifyWatchdog());
  EXPECT_FALSE(NotifyStopping());
  EXPECT_EQ(WatchdogInterval(), std::nullopt);
  EXPECT_EQ(Next(), std::nullopt);
}

TEST_F(NotifySocket, AServiceManagerThatIsGoneIsNoFailureOfTheProgram) {
  ::setenv("NOTIFY_SOCKET", (temp_ / "nobody-listens").c_str(), 1);
  EXPECT_FALSE(NotifyReady());
  EXPECT_FALSE(NotifyWatchdog());
}

TEST_F(NotifySocket, WatchdogIntervalIsForThisProcessOnly) {
  Listen();
  ::setenv("WATCHDOG_USEC", "30000000", 1);
  // 30000000 microseconds is 30 s; with WATCHDOG_PID unset the interval applies to this process.
  EXPECT_EQ(WatchdogInterval(), std::chrono::microseconds(30s));
  ::setenv("WATCHDOG_PID", std::to_string(::getpid()).c_str(), 1);
  EXPECT_EQ(WatchdogInterval(), std::chrono::microseconds(30s));
  // A child that inherited its parent's environment is not the one watched.
  ::setenv("WATCHDOG_PID", std::to_string(::getpid() + 1).c_str(), 1);
  // WATCHDOG_PID naming another pid, here getpid() + 1, turns the interval off.
  EXPECT_EQ(WatchdogInterval(), std::nullopt);
  ::unsetenv("WATCHDOG_PID");
  // Zero, a negative value, text and an empty string are all treated as no watchdog.
  for (const char* garbled : {"0", "-5", "thirty", ""}) {
    ::setenv("WATCHDOG_USEC", garbled, 1);
    EXPECT_EQ(WatchdogInterval(), std::nullopt) << garbled;
  }
}

TEST_F(NotifySocket, PacerPingsOnceEveryHalfInterval) {
  Listen();
  // A 10 s interval means pings are due every 5 s.
  WatchdogPacer pacer(std::chrono::microseconds(10s));
  ASSERT_TRUE(pacer.Enabled());
  // Times are built from a fixed point an hour past the clock's epoch, so the pacing is checked
  // without waiting.
  const auto start = std::chrono::steady_clock::time_point{} + 1h;
  // The first ping always sends.
  EXPECT_TRUE(pacer.Ping(start));
  EXPECT_EQ(Next(), "WATCHDOG=1");
  EXPECT_FALSE(pacer.Ping(start + 1s));
  // 4999 ms is just under half the interval, so nothing is sent.
  EXPECT_FALSE(pacer.Ping(start + 4999ms));
  EXPECT_EQ(Next(), std::nullopt);
  EXPECT_TRUE(pacer.Ping(start + 5s));
  EXPECT_EQ(Next(), "WATCHDOG=1");
  EXPECT_FALSE(pacer.Ping(start + 9s));
  // At 10 s it is 5 s since the ping at 5 s, so one is due again.
  EXPECT_TRUE(pacer.Ping(start + 10s));
  EXPECT_EQ(Next(), "WATCHDOG=1");
}

TEST_F(NotifySocket, PacerWithoutWatchdogNeverPings) {
  Listen();
  // The default pacer reads the environment, where SetUp left WATCHDOG_USEC unset.
  WatchdogPacer pacer;  // no WATCHDOG_USEC
  EXPECT_FALSE(pacer.Enabled());
  EXPECT_FALSE(pacer.Ping());
  EXPECT_EQ(Next(), std::nullopt);
}

}  // namespace
}  // namespace orvanta::platform
