// Adversarial driver for radiohub's message notices (TCP, the port chosen by the caller), with
// real radiohub, frontdesk-sim and handset-sim processes on a copy of the demo restaurant:
//   1. the front desk is stopped (SIGSTOP) while radiohub waits for its answer to handset 201
//      opening table 0101, and one address floods notices as fast as it can; the front desk
//      resumes after a few seconds and the flood goes on for the rest of the time;
//   2. eight connections from four addresses send a notice every 9 s each (never idle for 10 s)
//      to hold every place, while a well-behaved sender from a fifth address tries every half
//      second.
// Printed: radiohub's resident memory, the bytes written to standard output and to radiohub.txt,
// whether the handset's answer arrived, what became of the notices, and whether radiohub
// survived.
//
//   radiohub_attacks --notice-port N [--bin build/bin] [--demo examples/demo] [--seconds 20]
//                    [--resume-after 3] [--hold-seconds 20]
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "driven_process.h"
#include "platform/files.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

// A driven program that does not start ends the run.
pid_t Spawn(std::vector<std::string> args, const fs::path& output) {
  const pid_t pid = orvanta::bench::SpawnWithOutput(args, output);
  if (pid < 0) {
    std::fprintf(stderr, "cannot start %s\n", args[0].c_str());
    std::exit(1);
  }
  return pid;
}

std::string Read(const fs::path& file) { return orvanta::platform::ReadFile(file).value_or(""); }

// Waits until `file` holds `text` (or matches `pattern` into `match`); false after `bound`.
bool WaitFor(const fs::path& file, const std::regex& pattern, std::smatch* match,
             std::chrono::milliseconds bound) {
  const auto end = Clock::now() + bound;
  static std::string text;
  while (Clock::now() < end) {
    text = Read(file);
    if (std::regex_search(text, *match, pattern)) return true;
    std::this_thread::sleep_for(2ms);
  }
  return false;
}

double Mb(double bytes) { return bytes / (1024.0 * 1024.0); }

std::uintmax_t SizeOf(const fs::path& file) {
  std::error_code ec;
  const auto size = fs::file_size(file, ec);
  return ec ? 0 : size;
}

// A connection to the notice port from a loopback address of our choice.
int Connect(int port, const char* from) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in source{};
  source.sin_family = AF_INET;
  ::inet_pton(AF_INET, from, &source.sin_addr);
  ::bind(fd, reinterpret_cast<sockaddr*>(&source), sizeof source);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(std::uint16_t(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Sends `lines` notices on `fd` and reads their answers (at most `bound`); the count of "OK".
int Exchange(int fd, int lines, std::chrono::milliseconds bound, std::string* got) {
  std::string batch;
  for (int i = 0; i < lines; ++i) batch += "flood\t201 x\n";
  if (::send(fd, batch.data(), batch.size(), MSG_NOSIGNAL) < 0) return 0;
  const auto end = Clock::now() + bound;
  int answered = 0, ok = 0;
  std::string text;
  while (answered < lines && Clock::now() < end) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 100) <= 0) continue;
    char buffer[8192];
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    text.append(buffer, std::size_t(n));
    for (std::size_t lf; (lf = text.find('\n')) != std::string::npos; text.erase(0, lf + 1)) {
      ++answered;
      if (text.rfind("OK", 0) == 0) ++ok;
      if (got) *got = text.substr(0, lf);
    }
  }
  return ok;
}

struct Counts {
  std::atomic<long> sent{0}, ok{0};
};

}  // namespace

int main(int argc, char** argv) {
  fs::path bin = "build/bin", demo = "examples/demo";
  int port = 0;
  auto seconds = 20s, resumeAfter = 3s, holdFor = 20s;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string a = argv[i];
    if (a == "--notice-port") port = std::atoi(argv[i + 1]);
    if (a == "--bin") bin = argv[i + 1];
    if (a == "--demo") demo = argv[i + 1];
    if (a == "--seconds") seconds = std::chrono::seconds(std::max(5, std::atoi(argv[i + 1])));
    if (a == "--resume-after") resumeAfter = std::chrono::seconds(std::atoi(argv[i + 1]));
    if (a == "--hold-seconds") holdFor = std::chrono::seconds(std::atoi(argv[i + 1]));
  }
  if (port <= 0 || port > 65535) {
    std::fprintf(stderr,
                 "usage: radiohub_attacks --notice-port N [--bin DIR] [--demo DIR] "
                 "[--seconds S] [--resume-after S]\n");
    return 2;
  }
  bin = fs::absolute(bin);
  signal(SIGPIPE, SIG_IGN);
  char pattern[] = "/tmp/orvanta-radiohub-attack.XXXXXX";
  const fs::path home = ::mkdtemp(pattern);
  fs::copy(demo, home, fs::copy_options::recursive);
  fs::create_directories(home / "bus");
  ::chmod((home / "bus").c_str(), 0700);
  ::setenv("ORVANTA_BUS", (home / "bus").c_str(), 1);

  std::printf("== notice flood while the front desk is stopped and handset 201 opens table 0101\n");
  std::fflush(stdout);
  const fs::path script = home / "attack-script.txt", handsetOut = home / "handsets.out",
                 deskOut = home / "frontdesk.out";
  orvanta::platform::WriteFileAtomically(script, "201 open 0101 4\n201 expect 开台成功\n");
  const pid_t handsets = Spawn(
      {(bin / "handset-sim").string(), "--home", home.string(), "--handsets", "201,202", "--link",
       (home / "ttyRadio1").string(), "--script", script.string(), "--timeout", "30"},
      handsetOut);
  std::smatch m;
  if (!WaitFor(handsetOut, std::regex("into .*ports.ini"), &m, 10s)) {
    std::fprintf(stderr, "handset-sim did not start\n");
    return 1;
  }
  const pid_t desk =
      Spawn({(bin / "frontdesk-sim").string(), "--home", home.string(), "--quiet", "--gateway",
             (bin / "radiohub").string(), "--", "--notice-port", std::to_string(port)},
            deskOut);
  if (!WaitFor(deskOut, std::regex(R"(started gateway .* \(process (\d+)\))"), &m, 15s)) {
    std::fprintf(stderr, "frontdesk-sim did not start radiohub\n");
    return 1;
  }
  ::kill(desk, SIGSTOP);
  const pid_t radiohub = std::stoi(m[1]);
  if (!WaitFor(deskOut, std::regex(" request 13 "), &m, 15s) ||
      !WaitFor(deskOut, std::regex("message notices on TCP port"), &m, 5s)) {
    std::fprintf(stderr, "radiohub did not ask the front desk (or has no notice port)\n");
    ::kill(desk, SIGCONT);
    return 1;
  }
  const double rssBefore = orvanta::bench::StatusMb(radiohub, "VmRSS");
  auto outputBefore = SizeOf(deskOut), errorLogBefore = SizeOf(home / "radiohub.txt");
  double peak = 0;
  auto watch = [&](Clock::duration span, const std::function<bool()>& done) {
    const auto end = Clock::now() + span;
    while (Clock::now() < end && !(done && done())) {
      peak = std::max(peak, orvanta::bench::StatusMb(radiohub, "VmHWM"));
      std::this_thread::sleep_for(100ms);
    }
  };
  auto printOutput = [&](double seconds) {
    const double output = double(SizeOf(deskOut) - outputBefore);
    std::printf("   standard output: %.3f MB in %.0f s (%.3f MB/min); radiohub.txt %.3f MB\n",
                Mb(output), seconds, Mb(output) / seconds * 60.0,
                Mb(double(SizeOf(home / "radiohub.txt") - errorLogBefore)));
    std::printf("   resident memory: %.1f MB at the start, peak %.1f MB, %.1f MB now\n", rssBefore,
                peak, orvanta::bench::StatusMb(radiohub, "VmRSS"));
    outputBefore = SizeOf(deskOut);
    errorLogBefore = SizeOf(home / "radiohub.txt");
  };

  // Attack 1: one address, as fast as it can, connection after connection of 100 notices; the
  // front desk resumes after `resumeAfter` and the flood goes on for the rest of the time.
  std::atomic<bool> stop{false};
  Counts flood;
  std::thread flooder([&] {
    while (!stop) {
      const int fd = Connect(port, "127.0.0.1");
      if (fd < 0) continue;
      flood.sent += 100;
      flood.ok += Exchange(fd, 100, 2s, nullptr);
      ::close(fd);
    }
  });
  auto start = Clock::now();
  watch(resumeAfter, {});
  const long floodAtResume = flood.sent.load();
  ::kill(desk, SIGCONT);
  int handsetStatus = -1;
  bool handsetEnded = false;
  watch(seconds - resumeAfter, {});
  stop = true;
  flooder.join();
  handsetEnded = ::waitpid(handsets, &handsetStatus, WNOHANG) == handsets;
  const std::string shown = Read(handsetOut);
  const bool answered = handsetEnded && WIFEXITED(handsetStatus) && WEXITSTATUS(handsetStatus) == 0;
  std::printf(
      "   notices: %ld offered by the flood (%ld before the front desk resumed), %ld taken\n",
      flood.sent.load(), floodAtResume, flood.ok.load());
  printOutput(std::chrono::duration<double>(Clock::now() - start).count());
  const std::string deskText = Read(deskOut);
  int kt = 0;
  for (auto at = deskText.find("answered KT"); at != std::string::npos;
       at = deskText.find("answered KT", at + 1)) {
    ++kt;
  }
  std::printf("   handset 201's answer: %s; the front desk answered KT %d time(s)\n",
              answered                                      ? "arrived (开台成功)"
              : shown.find("系统繁忙") != std::string::npos ? "LOST (系统繁忙)"
                                                            : "LOST (nothing shown)",
              kt);

  // Attack 2: eight connections from four addresses, a notice every 9 s each (never idle for
  // 10 s), to hold every place; a well-behaved sender from a fifth address tries every half
  // second.
  std::printf(
      "== eight connections from four addresses holding the places with a notice every 9 s\n");
  stop = false;
  Counts keepers, probe;
  std::thread holder([&] {
    const char* from[] = {"127.0.0.2", "127.0.0.3", "127.0.0.4", "127.0.0.5"};
    std::vector<int> fds(8, -1);
    while (!stop) {
      for (std::size_t i = 0; i < fds.size(); ++i) {
        if (fds[i] < 0) fds[i] = Connect(port, from[i % 4]);
        if (fds[i] < 0) continue;
        ++keepers.sent;
        if (Exchange(fds[i], 1, 1s, nullptr) == 1) {
          ++keepers.ok;
        } else {
          ::close(fds[i]);  // turned away or closed: again next round
          fds[i] = -1;
        }
      }
      for (int i = 0; i < 90 && !stop; ++i) std::this_thread::sleep_for(100ms);
    }
    for (int fd : fds) ::close(fd);
  });
  std::this_thread::sleep_for(1s);  // the holders are in first
  std::thread sender([&] {
    while (!stop) {
      const int fd = Connect(port, "127.0.0.9");
      ++probe.sent;
      if (fd >= 0) {
        probe.ok += Exchange(fd, 1, 1s, nullptr);
        ::close(fd);
      }
      std::this_thread::sleep_for(500ms);
    }
  });
  start = Clock::now();
  watch(holdFor, {});
  stop = true;
  holder.join();
  sender.join();
  std::printf("   holders: %ld of %ld notices taken; well-behaved sender: %ld of %ld taken\n",
              keepers.ok.load(), keepers.sent.load(), probe.ok.load(), probe.sent.load());
  printOutput(std::chrono::duration<double>(Clock::now() - start).count());
  const bool alive = orvanta::bench::Running(radiohub);
  std::printf("== radiohub %s\n", alive ? "still running" : "ENDED");

  orvanta::bench::StopChild(desk);
  if (!handsetEnded && ::waitpid(handsets, nullptr, WNOHANG) != handsets) {
    ::kill(handsets, SIGKILL);
    ::waitpid(handsets, nullptr, 0);
  }
  std::error_code ec;
  if (!std::getenv("ATTACK_KEEP")) fs::remove_all(home, ec);
  return answered && alive && probe.ok > 0 ? 0 : 1;
}
