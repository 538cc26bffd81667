/*
 * Exercises the local message bus. Each BusEndpoint binds a Unix datagram socket named after its
 * numeric handle inside the bus directory, and PostBusMessage sends to that name. A message
 * travels as three signed 64-bit decimals separated by single spaces, and anything else is dropped
 * on arrival. Titles are symbolic links named "@" plus the title whose target is the handle's
 * text; FindBusWindow follows one and answers only while the handle's endpoint is alive. The tests
 * go from the text format through the directory choice and single-process endpoints to a forked
 * child that echoes messages back.
 */
#include "platform/message_bus.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <limits>

#include <gtest/gtest.h>

#include "support/temp_folder.h"

namespace orvanta::platform {
namespace {
using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Each cross-process wait uses this one bound, so a broken peer fails a test in seconds instead of
// hanging it.
constexpr auto kWait = 5s;  // upper bound for anything another process must do

// Sends raw bytes to a handle's socket, as a foreign or faulty sender would.
void SendRaw(const fs::path& dir, std::int64_t handle, std::string_view bytes) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The socket name is the handle in decimal inside the bus folder, the same naming BusEndpoint
  // and PostBusMessage use.
  const std::string path = (dir / std::to_string(handle)).string();
  std::memcpy(address.sun_path, path.data(), path.size());
  int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(::sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&address),
                     sizeof address),
            static_cast<ssize_t>(bytes.size()));
  ::close(fd);
}

// Leaves a socket file nobody is bound to, as a process that died without cleaning up does.
void LeaveStaleSocket(const fs::path& path) {
  // Binding then closing without unlinking leaves a socket file that refuses every connection,
  // which is what a killed process leaves behind.
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), path.native().size());
  int fd = ::socket(AF_UNIX, SOCK_DGRAM, 0);
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ::close(fd);
  ASSERT_TRUE(fs::is_socket(path));
}

// ---- datagram text ----

TEST(BusMessageText, ParseTable) {
  constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
  constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
  struct Case {
    std::string_view text;
    std::optional<BusMessage> expected;
  };
  // Parsing is strict: exactly three fields, single spaces, no sign other than a leading minus, no
  // trailing bytes or embedded NUL, and each value within the int64 range. One past the maximum or
  // minimum, and a twenty-digit value, are rejected instead of wrapped.
  const Case cases[] = {
      {"1280 0 1", BusMessage{1280, 0, 1}},
      {"16 0 0", BusMessage{16, 0, 0}},
      {"3037 -5 -123456789012", BusMessage{3037, -5, -123456789012}},
      {"9223372036854775807 -9223372036854775808 0", BusMessage{kMax, kMin, 0}},
      {"", std::nullopt},
      {"1280", std::nullopt},
      {"1280 0", std::nullopt},
      {"1280 0 1 7", std::nullopt},
      {"1280  0 1", std::nullopt},
      {" 1280 0 1", std::nullopt},
      {"1280 0 1 ", std::nullopt},
      {"1280 0 1\n", std::nullopt},
      {"1280 0 1x", std::nullopt},
      {"1280 0x10 1", std::nullopt},
      {"+1280 0 1", std::nullopt},
      {"- 0 1", std::nullopt},
      {"1280\t0\t1", std::nullopt},
      {"9223372036854775808 0 0", std::nullopt},
      {"0 -9223372036854775809 0", std::nullopt},
      {"0 0 99999999999999999999", std::nullopt},
      {std::string_view("1280 0\0 1", 9), std::nullopt},
  };
  for (const auto& c : cases) {
    // The text is streamed after a failure so the offending row shows up in the report.
    EXPECT_EQ(ParseBusMessage(c.text), c.expected) << "'" << c.text << "'";
  }
}

TEST(BusMessageText, FormatRoundTripsAndFitsTheCap) {
  constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
  // Three int64 minimums give the longest well-formed text, 3×20 digits and signs plus 2 spaces =
  // 62 bytes, which is why a 65-byte input is refused outright.
  const BusMessage widest{kMin, kMin, kMin};
  const std::string text = FormatBusMessage(widest);
  EXPECT_EQ(text, "-9223372036854775808 -9223372036854775808 -9223372036854775808");
  EXPECT_EQ(ParseBusMessage(text), widest);
  EXPECT_EQ(FormatBusMessage({1280, 0, -1}), "1280 0 -1");
  EXPECT_FALSE(ParseBusMessage(std::string(65, '1')).has_value());
  // This one is 64 bytes of digits and spaces, a value that would fit in int64 after its leading
  // zeros, yet it is still refused because no well-formed datagram is that long.
  EXPECT_FALSE(ParseBusMessage("1 2 " + std::string(60, '0') + "3").has_value())
      << "longer than any well-formed datagram";
}

// ---- bus directory ----

class BusDirectoryTest : public ::testing::Test {
 protected:
  // Both variables are saved before each test and put back or unset afterwards, since the tests
  // below overwrite them.
  void SetUp() override {
    Save("ORVANTA_BUS", bus_);
    Save("XDG_RUNTIME_DIR", runtime_);
  }
  void TearDown() override {
    Restore("ORVANTA_BUS", bus_);
    Restore("XDG_RUNTIME_DIR", runtime_);
  }
  static void Save(const char* name, std::optional<std::string>& slot) {
    if (const char* v = std::getenv(name)) slot = v;
  }
  static void Restore(const char* name, const std::optional<std::string>& slot) {
    if (slot)
      ::setenv(name, slot->c_str(), 1);
    else
      ::unsetenv(name);
  }
  // Masking with 07777 keeps the permission bits plus setuid, setgid and sticky, so an exact 0700
  // also proves none of those is set.
  static unsigned Mode(const fs::path& p) {
    struct stat info {};
    EXPECT_EQ(::stat(p.c_str(), &info), 0);
    return info.st_mode & 07777;
  }
  std::optional<std::string> bus_, runtime_;
  testing::TempFolder temp_;
};

TEST_F(BusDirectoryTest, ChoosesAndCreatesPrivately) {
  ::setenv("ORVANTA_BUS", (temp_ / "a/bus").c_str(), 1);
  ::setenv("XDG_RUNTIME_DIR", temp_.Path().c_str(), 1);
  // ORVANTA_BUS wins over XDG_RUNTIME_DIR, and its missing parent "a" is created along with it.
  EXPECT_EQ(BusDirectory(), temp_ / "a/bus");
  EXPECT_EQ(Mode(temp_ / "a/bus"), 0700u);

  ::setenv("ORVANTA_BUS", "", 1);
  // With the override empty, the folder is "orvanta" under XDG_RUNTIME_DIR, again created with
  // mode 0700.
  EXPECT_EQ(BusDirectory(), temp_ / "orvanta") << "an empty variable counts as unset";
  EXPECT_EQ(Mode(temp_ / "orvanta"), 0700u);

  ::unsetenv("ORVANTA_BUS");
  ::unsetenv("XDG_RUNTIME_DIR");
  // With neither variable set, the folder falls back to /tmp/orvanta- followed by the user id.
  const fs::path fallback = "/tmp/orvanta-" + std::to_string(::getuid());
  const bool existed = fs::exists(fallback);
  EXPECT_EQ(BusDirectory(), fallback);
  // The fallback is shared with real use, so it is removed only when this test created it.
  if (!existed) fs::remove(fallback);
}

TEST_F(BusDirectoryTest, OpenDirectoryIsRestrictedAndALinkRefused) {
  fs::create_directory(temp_ / "open");
  ::chmod((temp_ / "open").c_str(), 0777);
  ::setenv("ORVANTA_BUS", (temp_ / "open").c_str(), 1);
  EXPECT_EQ(BusDirectory(), temp_ / "open");
  // An existing folder open to everyone is narrowed to 0700 instead of being refused.
  EXPECT_EQ(Mode(temp_ / "open"), 0700u);

  fs::create_directory_symlink(temp_ / "open", temp_ / "link");
  ::setenv("ORVANTA_BUS", (temp_ / "link").c_str(), 1);
  // A symbolic link given as the bus folder throws, even though it points at an acceptable folder.
  EXPECT_THROW(BusDirectory(), std::runtime_error);
}

// ---- endpoints in one process ----

class BusTest : public ::testing::Test {
 protected:
  const fs::path& Dir() const { return temp_.Path(); }
  testing::TempFolder temp_;
};

TEST_F(BusTest, PostAndReceiveInOrder) {
  BusEndpoint window(4321, Dir());
  EXPECT_EQ(window.Handle(), 4321);
  EXPECT_TRUE(fs::is_socket(Dir() / "4321"));
  // TryReceive does not block, so an empty queue gives nullopt at once.
  EXPECT_FALSE(window.TryReceive().has_value());

  constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
  constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
  const BusMessage sent[] = {{1280, 0, 1}, {3037, -7, 8}, {16, kMin, kMax}};
  for (const auto& m : sent) EXPECT_TRUE(PostBusMessage(4321, m, Dir()));
  // Three posts are read back in the order they were sent, extreme int64 values included.
  for (const auto& m : sent) EXPECT_EQ(window.Receive(kWait), m);
  EXPECT_FALSE(window.TryReceive().has_value());
  // Receive gives up after its timeout and reports nullopt.
  EXPECT_FALSE(window.Receive(20ms).has_value());
}

TEST_F(BusTest, DestructorRemovesTheSocket) {
  { BusEndpoint window(77, Dir()); }
  // symlink_status checks the directory entry itself, so any file left at the name would fail
  // this.
  EXPECT_FALSE(fs::exists(fs::symlink_status(Dir() / "77")));
  EXPECT_FALSE(IsBusHandleAlive(77, Dir()));
}

TEST_F(BusTest, PostingToADeadHandleFailsQuietly) {
  // Each case returns false without throwing: no socket file, a stale socket, handles 0 and -3,
  // and a bus folder that does not exist.
  EXPECT_FALSE(PostBusMessage(555, {1280, 0, 1}, Dir())) << "no socket file";
  LeaveStaleSocket(Dir() / "556");
  EXPECT_FALSE(PostBusMessage(556, {1280, 0, 1}, Dir())) << "socket file of a dead process";
  EXPECT_FALSE(IsBusHandleAlive(556, Dir()));
  EXPECT_FALSE(PostBusMessage(0, {1280, 0, 1}, Dir()));
  EXPECT_FALSE(PostBusMessage(-3, {1280, 0, 1}, Dir()));
  EXPECT_FALSE(PostBusMessage(555, {1280, 0, 1}, Dir() / "missing"));
}

TEST_F(BusTest, MalformedDatagramsAndProbesAreIgnored) {
  BusEndpoint window(900, Dir());
  // The last two parse as well-formed but carry message number 0, which the endpoint drops as a
  // probe instead of delivering.
  for (std::string_view junk :
       {"", "1280", "1280 0", "1280 0 1 2", "hello world !", "1280 0 1\r\n", "0 0 0", "0 5 6"}) {
    SendRaw(Dir(), 900, junk);
  }
  // A 4000-byte datagram is far past the 62-byte maximum and must be discarded, not cut down and
  // parsed.
  SendRaw(Dir(), 900, std::string(4000, '7'));
  SendRaw(Dir(), 900, "1 2 " + std::string(100, '3'));
  // Junk and probes leave the endpoint alive and its queue empty.
  EXPECT_TRUE(IsBusHandleAlive(900, Dir()));
  EXPECT_FALSE(window.TryReceive().has_value());
  EXPECT_FALSE(window.Receive(20ms).has_value());

  SendRaw(Dir(), 900, "garbage");
  SendRaw(Dir(), 900, "1280 0 1");
  // A good datagram after junk still arrives, so dropping bad input does not stall the endpoint.
  EXPECT_EQ(window.Receive(kWait), (BusMessage{1280, 0, 1})) << "a good message after junk";
}

TEST_F(BusTest, StaleSocketIsReplaced) {
  LeaveStaleSocket(Dir() / "31");
  // The constructor finds nobody answering on the old socket and replaces it instead of throwing.
  BusEndpoint window(31, Dir());
  EXPECT_TRUE(PostBusMessage(31, {5, 6, 7}, Dir()));
  EXPECT_EQ(window.Receive(kWait), (BusMessage{5, 6, 7}));
}

TEST_F(BusTest, SecondLiveEndpointIsRefusedAndTheFirstKeepsWorking) {
  BusEndpoint first(42, Dir());
  // A live owner of handle 42 makes a second endpoint throw, and the refused attempt does not
  // unlink the first one's socket.
  EXPECT_THROW(BusEndpoint(42, Dir()), std::runtime_error);
  EXPECT_TRUE(PostBusMessage(42, {1280, 0, 2}, Dir()));
  EXPECT_EQ(first.Receive(kWait), (BusMessage{1280, 0, 2}));
}

TEST_F(BusTest, NonSocketInTheWayIsNotRemoved) {
  temp_.Write("43", "data");
  // Only a socket is ever replaced; a regular file at the name throws and is left untouched.
  EXPECT_THROW(BusEndpoint(43, Dir()), std::runtime_error);
  EXPECT_TRUE(fs::is_regular_file(Dir() / "43"));
}

TEST_F(BusTest, BadHandleIsRefused) {
  // Handles must be positive: zero and negatives throw std::invalid_argument.
  EXPECT_THROW(BusEndpoint(0, Dir()), std::invalid_argument);
  EXPECT_THROW(BusEndpoint(-1, Dir()), std::invalid_argument);
}

// Posting stops at the first false return, which comes once the kernel's datagram queue is full;
// 100000 bounds the loop in case it never fills.
TEST_F(BusTest, FullQueueIsASilentFailureButTheWindowStaysAlive) {
  BusEndpoint busy(60, Dir());
  int delivered = 0;
  while (delivered < 100000 && PostBusMessage(60, {1280, delivered, 0}, Dir())) ++delivered;
  ASSERT_GT(delivered, 0);
  ASSERT_LT(delivered, 100000) << "the queue never filled";
  EXPECT_TRUE(IsBusHandleAlive(60, Dir()));
  // Liveness must not rest on sending: a full queue still counts as a live owner, so a new
  // endpoint is refused.
  EXPECT_THROW(BusEndpoint(60, Dir()), std::runtime_error) << "a busy window is not stale";
  // wParam carries the post's sequence number, so reading wParam 0 first shows the oldest message
  // comes out first.
  EXPECT_EQ(busy.TryReceive(), (BusMessage{1280, 0, 0}));
  EXPECT_TRUE(PostBusMessage(60, {1, 2, 3}, Dir())) << "room again after a read";
}

// ---- titles ----

TEST_F(BusTest, TitleRegistrationAndLookup) {
  // The title mixes non-ASCII text, a double space, brackets and asterisks, all of which must pass
  // through as a file name.
  const std::string title = "无线点菜应用服务[7990]  *调试日志* (x)";
  {
    BusEndpoint window(501, Dir());
    EXPECT_FALSE(FindBusWindow(title, Dir()).has_value());
    ASSERT_TRUE(window.RegisterTitle(title));
    EXPECT_TRUE(window.RegisterTitle(title)) << "registering again is harmless";
    EXPECT_EQ(FindBusWindow(title, Dir()), 501);
    // The link target is the handle's decimal text, not a path.
    EXPECT_EQ(fs::read_symlink(Dir() / ("@" + title)), "501");

    BusEndpoint other(502, Dir());
    // Another window cannot take a title while its current holder is alive.
    EXPECT_FALSE(other.RegisterTitle(title)) << "a live window holds it";
    EXPECT_EQ(FindBusWindow(title, Dir()), 501);
    EXPECT_TRUE(other.RegisterTitle("second"));
    EXPECT_EQ(FindBusWindow("second", Dir()), 502);
  }
  // Leaving the block destroys both endpoints, and each removes the title links it holds.
  EXPECT_FALSE(fs::exists(fs::symlink_status(Dir() / ("@" + title)))) << "removed with its window";
  EXPECT_FALSE(fs::exists(fs::symlink_status(Dir() / "@second")));
  EXPECT_FALSE(FindBusWindow(title, Dir()).has_value());
}

TEST_F(BusTest, InvalidTitlesAreRefused) {
  BusEndpoint window(503, Dir());
  // Titles that cannot be a single file name are refused: empty, containing a slash, and
  // containing a NUL byte.
  for (std::string_view bad : {std::string_view(""), std::string_view("a/b"), std::string_view("/"),
                               std::string_view("a\0b", 3)}) {
    EXPECT_FALSE(window.RegisterTitle(bad)) << bad;
    EXPECT_FALSE(FindBusWindow(bad, Dir()).has_value());
  }
  EXPECT_FALSE(window.RegisterTitle(std::string(300, 'x'))) << "longer than a file name";
}

TEST_F(BusTest, DeadTitleLinksAreReplaced) {
  // Three kinds of dead link are set up: a handle with no socket, a handle with a stale socket,
  // and a target that is not a handle at all.
  fs::create_symlink("700", Dir() / "@front desk");  // no endpoint at all
  LeaveStaleSocket(Dir() / "701");
  fs::create_symlink("701", Dir() / "@watchdog");  // endpoint of a dead process
  fs::create_symlink("not a handle", Dir() / "@odd");
  for (auto title : {"front desk", "watchdog", "odd"}) {
    EXPECT_FALSE(FindBusWindow(title, Dir()).has_value()) << title;
  }

  BusEndpoint window(702, Dir());
  for (auto title : {"front desk", "watchdog", "odd"}) {
    // RegisterTitle treats each dead link as free and replaces it.
    EXPECT_TRUE(window.RegisterTitle(title)) << title;
    EXPECT_EQ(FindBusWindow(title, Dir()), 702) << title;
  }
}

TEST_F(BusTest, DestructorLeavesALinkAnotherWindowTookOver) {
  auto first = std::make_unique<BusEndpoint>(801, Dir());
  ASSERT_TRUE(first->RegisterTitle("shared"));
  // Removing the link by hand lets a second window register the same title while the first is
  // still alive.
  fs::remove(Dir() / "@shared");
  BusEndpoint second(802, Dir());
  ASSERT_TRUE(second.RegisterTitle("shared"));
  // The first endpoint's destructor leaves "@shared" alone because the link no longer points at
  // its handle.
  first.reset();
  EXPECT_EQ(FindBusWindow("shared", Dir()), 802);
}

// ---- between processes ----

// Waits for a byte on a pipe, at most kWait.
bool WaitForByte(int fd) {
  pollfd p{fd, POLLIN, 0};
  char c;
  // poll waits at most kWait for data; a closed write end also ends the wait, and then read
  // returns 0 and the result is false.
  return ::poll(&p, 1, static_cast<int>(std::chrono::milliseconds(kWait).count())) == 1 &&
         ::read(fd, &c, 1) == 1;
}

// Reaps a child, killing it when it does not end within kWait; its exit status, or -1.
int Reap(pid_t child) {
  int status = 0;
  // 500 polls of 10 ms each give the same five seconds as kWait before the child is killed.
  for (int i = 0; i < 500; ++i) {
    if (::waitpid(child, &status, WNOHANG) == child) {
      return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    ::usleep(10000);
  }
  ::kill(child, SIGKILL);
  ::waitpid(child, &status, 0);
  return -1;
}

// A child process whose main window is its process id: it registers "echo", tells the parent it
// is ready, and answers each message with (msg + 1, wParam, lParam * 2) until WM_CLOSE.
pid_t StartEcho(const fs::path& dir, std::int64_t parent, int readyFd) {
  pid_t child = ::fork();
  // The parent gets the child's pid back; only the child runs the rest.
  if (child != 0) return child;
  int code = 0;
  try {
    // The endpoint lives inside the try block, so its destructor removes the socket and title link
    // before _exit.
    BusEndpoint window(::getpid(), dir);
    // Exit codes name the step that failed: 2 title refused, 3 ready byte not written, 4 no
    // message within kWait, 5 an exception.
    code = window.RegisterTitle("echo") ? 0 : 2;
    if (::write(readyFd, "r", 1) != 1) code = 3;
    while (code == 0) {
      std::optional<BusMessage> m = window.Receive(kWait);
      if (!m)
        code = 4;
      else if (m->msg == kMsgClose)
        break;
      else
        PostBusMessage(parent, {m->msg + 1, m->wParam, m->lParam * 2}, dir);
    }
  } catch (...) {
    code = 5;
  }
  ::_exit(code);
}

TEST_F(BusTest, MessagesBetweenProcesses) {
  BusEndpoint parent(::getpid(), Dir());
  int ready[2];
  // O_CLOEXEC keeps the pipe out of any program a process might exec.
  ASSERT_EQ(::pipe2(ready, O_CLOEXEC), 0);
  pid_t child = StartEcho(Dir(), parent.Handle(), ready[1]);
  ASSERT_GT(child, 0);
  ::close(ready[1]);
  const bool started = WaitForByte(ready[0]);
  ::close(ready[0]);
  // The child is reaped before the assertion can return, so a failed start leaves no process
  // behind.
  if (!started) Reap(child);
  ASSERT_TRUE(started);

  EXPECT_EQ(FindBusWindow("echo", Dir()), child);
  EXPECT_TRUE(IsBusHandleAlive(child, Dir()));
  ASSERT_TRUE(PostBusMessage(child, {1280, 0, 21}, Dir()));
  // The echo adds one to msg and doubles lParam: 1280 becomes 1281 and 21 becomes 42.
  EXPECT_EQ(parent.Receive(kWait), (BusMessage{1281, 0, 42}));
  ASSERT_TRUE(PostBusMessage(child, {3037, -9, -1000000000000}, Dir()));
  EXPECT_EQ(parent.Receive(kWait), (BusMessage{3038, -9, -2000000000000}));

  ASSERT_TRUE(PostBusMessage(child, {kMsgClose, 0, 0}, Dir()));
  // Exit code 0 means the child got kMsgClose and left its loop normally.
  EXPECT_EQ(Reap(child), 0);
  EXPECT_FALSE(IsBusHandleAlive(child, Dir()));
  EXPECT_FALSE(FindBusWindow("echo", Dir()).has_value());
  EXPECT_FALSE(fs::exists(fs::symlink_status(Dir() / std::to_string(child))));
  EXPECT_FALSE(fs::exists(fs::symlink_status(Dir() / "@echo")));
}

TEST_F(BusTest, KilledProcessLeavesAnEndpointTheNextOneTakesOver) {
  int ready[2];
  ASSERT_EQ(::pipe2(ready, O_CLOEXEC), 0);
  // No parent endpoint exists, and handle 1 has no socket in this folder, so any reply the child
  // sends would fail quietly.
  pid_t child = StartEcho(Dir(), 1, ready[1]);
  ASSERT_GT(child, 0);
  ::close(ready[1]);
  const bool started = WaitForByte(ready[0]);
  ::close(ready[0]);
  ::kill(child, SIGKILL);
  Reap(child);
  ASSERT_TRUE(started);

  // Its socket and title remain, but nothing answers any more.
  EXPECT_TRUE(fs::is_socket(Dir() / std::to_string(child)));
  EXPECT_FALSE(PostBusMessage(child, {1280, 0, 1}, Dir()));
  // The link "@echo" still exists, but FindBusWindow rejects it because nothing answers at the
  // socket it names.
  EXPECT_FALSE(FindBusWindow("echo", Dir()).has_value());

  // The new endpoint reuses the dead child's pid as its handle and replaces the stale socket.
  BusEndpoint successor(child, Dir());
  EXPECT_TRUE(successor.RegisterTitle("echo"));
  EXPECT_TRUE(PostBusMessage(child, {1280, 0, 1}, Dir()));
  EXPECT_EQ(successor.Receive(kWait), (BusMessage{1280, 0, 1}));
}

}  // namespace
}  // namespace orvanta::platform
