/*
 * Sets up a throwaway copy of the demo restaurant and runs frontdesk-sim against it for the load
 * driver. The constructor copies the demo into a fresh temporary folder and writes two free ports
 * into radaru.ini. It then registers the given devices, points the message bus at the folder and
 * spawns frontdesk-sim with its output captured to a file. It polls that output for the gateway's
 * process id until the gateway accepts TCP connections. Stop and the destructor end both
 * processes, and the destructor deletes the folder unless ORDERING_KEEP is set.
 */
#include "restaurant_run.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <stdexcept>
#include <thread>

#include "platform/files.h"
#include "waiterhub/registry/mobile_mgr.h"

extern char** environ;

namespace orvanta::bench {
namespace {

using namespace std::chrono_literals;

// A port free for TCP and UDP both (the gateway listens on both).
int FreePort() {
  // Binding the TCP socket to port 0 lets the kernel choose a port, and getsockname writes it back
  // into the address. The UDP bind then tests that same port, because the gateway needs it on both
  // protocols.
  for (int attempt = 0; attempt < 50; ++attempt) {
    const int tcp = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof a;
    ::bind(tcp, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::getsockname(tcp, reinterpret_cast<sockaddr*>(&a), &length);
    const int udp = ::socket(AF_INET, SOCK_DGRAM, 0);
    // Only the address changes here; the port chosen for TCP stays in the address.
    a.sin_addr.s_addr = htonl(INADDR_ANY);
    const bool free = ::bind(udp, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    const int port = ntohs(a.sin_port);
    ::close(tcp);
    ::close(udp);
    if (free) return port;
  }
  throw std::runtime_error("no free port");
}

void SetSetting(const std::filesystem::path& ini, const std::string& key,
                const std::string& value) {
  std::string text = platform::ReadFileOrThrow(ini);
  // The key only matches at the start of the text or right after a newline, and $1 puts that
  // newline back. The value stops before CR or LF, so line endings survive. If the key is absent,
  // the file is rewritten unchanged.
  text =
      std::regex_replace(text, std::regex("(^|\n)" + key + "=[^\r\n]*"), "$1" + key + "=" + value);
  platform::WriteFileAtomically(ini, text);
}

bool Listening(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  ::close(fd);
  return ok;
}

// Polls every 50 ms without blocking, so a 20 s bound gives up to 400 checks.
bool Reaped(pid_t pid, std::chrono::milliseconds bound) {
  for (auto waited = 0ms; waited < bound; waited += 50ms) {
    if (::waitpid(pid, nullptr, WNOHANG) == pid) return true;
    std::this_thread::sleep_for(50ms);
  }
  return false;
}

}  // namespace

RestaurantRun::RestaurantRun(const std::filesystem::path& bin, const std::filesystem::path& demo,
                             const std::vector<std::string>& devices) {
  char pattern[] = "/tmp/orvanta-ordering.XXXXXX";
  if (!::mkdtemp(pattern)) throw std::runtime_error("mkdtemp failed");
  home_ = pattern;
  // The output file sits beside the folder rather than inside it, so the destructor removes it
  // separately.
  output_ = home_.string() + ".out";
  std::filesystem::copy(demo, home_, std::filesystem::copy_options::recursive);
  port_ = FreePort();
  SetSetting(home_ / "radaru.ini", "PORT", std::to_string(port_));
  SetSetting(home_ / "radaru.ini", "DISCOVERYPORT", std::to_string(FreePort()));
  {
    waiterhub::registry::TMobileMgr registry(home_, 0);
    if (!registry.Load()) throw std::runtime_error("the demo registry cannot be read");
    for (std::size_t i = 0; i < devices.size(); ++i) {
      // Devices get numbers 200, 201 and so on in list order; a negative result aborts the run.
      if (registry.AddMobile(devices[i], "", 200 + static_cast<int>(i)) < 0) {
        throw std::runtime_error("cannot register " + devices[i]);
      }
    }
  }
  ::setenv("ORVANTA_BUS", (home_ / "bus").c_str(), 1);

  std::vector<std::string> args = {
      (bin / "frontdesk-sim").string(), "--home",  home_.string(), "--gateway",
      (bin / "waiterhub").string(),     "--quiet", "--book",       (home_ / "book.txt").string()};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child's stdout goes to the output file, truncated, and the next action sends stderr to the
  // same file.
  posix_spawn_file_actions_addopen(&actions, 1, output_.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  const int rc = posix_spawn(&frontDesk_, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) throw std::runtime_error("cannot start frontdesk-sim");

  // frontdesk-sim names the gateway's process when it starts it.
  const std::regex started(R"(started gateway .* \(process (\d+)\))");
  // Waits at most 300 × 50 ms, about 15 s, rereading the whole output until the process id
  // appears.
  for (int i = 0; i < 300 && (gateway_ < 0 || !Listening(port_)); ++i) {
    std::this_thread::sleep_for(50ms);
    std::smatch m;
    const std::string out = platform::ReadFile(output_).value_or("");
    if (gateway_ < 0 && std::regex_search(out, m, started)) gateway_ = std::stoi(m[1]);
  }
  if (gateway_ < 0 || !Listening(port_)) throw std::runtime_error("the gateway did not start");
}

RestaurantRun::~RestaurantRun() {
  if (!stopped_) Stop();
  if (std::getenv("ORDERING_KEEP")) return;
  std::error_code ec;
  std::filesystem::remove_all(home_, ec);
  std::filesystem::remove(output_, ec);
}

double RestaurantRun::GatewayRssMb() const {
  std::ifstream in("/proc/" + std::to_string(gateway_) + "/status");
  for (std::string line; std::getline(in, line);) {
    // VmRSS is given in kB; atof skips the spaces and stops at " kB", so "VmRSS: 20480 kB" gives
    // 20.0.
    if (line.rfind("VmRSS:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
  }
  return 0;
}

bool RestaurantRun::Stop() {
  // Set first so the destructor never stops twice. After 20 s without exit, frontdesk-sim is
  // killed and waited for, and the gateway is killed directly.
  stopped_ = true;
  ::kill(frontDesk_, SIGINT);
  if (Reaped(frontDesk_, 20s)) return true;
  ::kill(frontDesk_, SIGKILL);
  ::waitpid(frontDesk_, nullptr, 0);
  ::kill(gateway_, SIGKILL);
  return false;
}

std::string RestaurantRun::BookText() const {
  return platform::ReadFile(home_ / "book.txt").value_or("");
}

}  // namespace orvanta::bench
