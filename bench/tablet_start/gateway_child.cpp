/*
 * Runs the gateway as a child process and reads its memory from /proc. The constructor forks; the
 * child points ORVANTA_BUS at home/bus, selects the offscreen Qt platform, sends stdout to
 * gateway.out and execs the program, while the parent polls the port until a connect succeeds. The
 * destructor asks the child to stop with SIGTERM, waits, then kills it. RssSampler keeps a
 * reference to a GatewayChild and polls it from its own thread, so the child must outlive the
 * sampler.
 */
#include "gateway_child.h"

#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>

namespace orvanta::bench {
namespace {

// Parses a line such as "VmRSS:   12345 kB": atof skips the spaces and stops at " kB", giving
// 12345 / 1024 = 12.06 MB. Yields 0 when the file cannot be read or the field is absent.
double StatusMb(pid_t pid, const char* field) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  const std::string prefix = std::string(field) + ":";
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(prefix, 0) == 0) return std::atof(line.c_str() + prefix.size()) / 1024.0;
  }
  return 0;
}

// A successful connect means the child is listening; the socket is closed at once.
bool Accepts(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  ::close(fd);
  return ok;
}

}  // namespace

// Binding to port 0 lets the kernel choose a TCP port, which getsockname reads back; that port is
// then tried for UDP on any address, and a port taken there is dropped, up to 50 tries.
int FreePort() {
  for (int attempt = 0; attempt < 50; ++attempt) {
    const int tcp = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof a;
    ::bind(tcp, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::getsockname(tcp, reinterpret_cast<sockaddr*>(&a), &length);
    const int udp = ::socket(AF_INET, SOCK_DGRAM, 0);
    a.sin_addr.s_addr = htonl(INADDR_ANY);
    const bool free = ::bind(udp, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(tcp);
    ::close(udp);
    if (free) return ntohs(a.sin_port);
  }
  throw std::runtime_error("no free port");
}

GatewayChild::GatewayChild(const std::filesystem::path& program, const std::filesystem::path& home,
                           int port) {
  const std::string bus = (home / "bus").string();
  pid_ = ::fork();
  if (pid_ == 0) {
    ::setenv("ORVANTA_BUS", bus.c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const std::string log = (home / "gateway.out").string();
    // Output goes to gateway.out, the file the startup error below points to.
    if (std::FILE* out = std::freopen(log.c_str(), "w", stdout)) (void)out;
    ::execl(program.c_str(), program.c_str(), "--home", home.c_str(), "--headless",
            static_cast<char*>(nullptr));
    // Reached only when execl fails; _Exit skips the destructors and atexit handlers of the forked
    // copy of this process.
    std::_Exit(127);
  }
  if (pid_ < 0) throw std::runtime_error("cannot start the gateway");
  // 300 tries of 50 ms each: up to 15 s for the gateway to start listening.
  for (int i = 0; i < 300; ++i) {
    if (Accepts(port)) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  throw std::runtime_error("the gateway did not start; see " + (home / "gateway.out").string());
}

GatewayChild::~GatewayChild() {
  // Without a child there is nothing to stop.
  if (pid_ <= 0) return;
  ::kill(pid_, SIGTERM);
  int status = 0;
  // A grace of 100 × 50 ms = 5 s after SIGTERM before SIGKILL.
  for (int i = 0; i < 100; ++i) {
    if (::waitpid(pid_, &status, WNOHANG) == pid_) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ::kill(pid_, SIGKILL);
  ::waitpid(pid_, &status, 0);
}

double GatewayChild::RssMb() const { return StatusMb(pid_, "VmRSS"); }
double GatewayChild::PeakMb() const { return StatusMb(pid_, "VmHWM"); }

RssSampler::RssSampler(const GatewayChild& child) : child_(child) {
  // Sampling starts in the constructor; stop_ and highest_ are atomic because HighestMb and the
  // destructor read and set them from another thread.
  thread_ = std::thread([this] {
    while (!stop_) {
      const double now = child_.RssMb();
      // Only this thread writes highest_, so the compare and store need no lock.
      if (now > highest_) highest_ = now;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
}

RssSampler::~RssSampler() {
  // Stop, then join, so the thread is gone before the members it uses are destroyed.
  stop_ = true;
  thread_.join();
}

}  // namespace orvanta::bench
