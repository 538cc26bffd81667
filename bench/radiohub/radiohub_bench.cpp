// radiohub under the load of a restaurant: 8 base stations with 5 handsets each, played by
// handset-sim's stations on pseudo-terminals, and a front desk on the message bus that answers at
// once. Measures
//   - radiohub's CPU use while every handset is idle (polled, answering that it has nothing), as a
//     share of one core (target: at most 1%);
//   - with one handset asking, the time from the last byte of its request to the first byte of
//     the answer (target: at most 5 ms).
//   bench_radiohub [--radiohub PATH] [--idle-seconds N] [--requests N]
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base_station.h"
#include "platform/file_names.h"
#include "platform/files.h"
#include "platform/message_bus.h"
#include "pseudo_terminal.h"
#include "text/lines.h"

extern char** environ;

using namespace orvanta;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kStations = 8;
constexpr int kHandsetsPerStation = 5;

// Stride 6 with only 5 handsets per station leaves one number unused between stations: station 0
// gets 201–205, station 1 gets 207–211, station 7 gets 243–247, so handset 201 is station 0's
// first.
int HandsetNumber(int station, int i) { return 201 + station * 6 + i; }

// utime + stime of a process, in clock ticks.
long long CpuTicks(pid_t pid) {
  // The whole /proc/PID/stat line is read; the command name sits in parentheses and may itself
  // hold spaces or ')', so parsing starts after the last ')'.
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto close = stat.rfind(')');
  if (close == std::string::npos) return -1;
  // Skipping ") " leaves the state as field 3, which is why the count starts at 3 and utime and
  // stime are fields 14 and 15; -1 comes back when no ')' was read, for instance after the process
  // has gone.
  std::istringstream fields(stat.substr(close + 2));
  std::string field;
  long long utime = 0, stime = 0;
  for (int i = 3; fields >> field; ++i) {
    if (i == 14) utime = std::stoll(field);
    if (i == 15) {
      stime = std::stoll(field);
      break;
    }
  }
  return utime + stime;
}

// Takes its own copy to sort; the index is floor(p × size) clamped to the last element, so with
// 200 samples p=0.95 picks index 190 and p=0.5 index 100; the caller passes only non-empty
// vectors.
double Percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, std::size_t(p * double(v.size())))];
}

}  // namespace

int main(int argc, char** argv) {
  std::string radiohub = "build/bin/radiohub";
  int idleSeconds = 10, requests = 200;
  // Arguments are read as flag/value pairs; unknown flags and a trailing flag without a value are
  // ignored.
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string a = argv[i];
    if (a == "--radiohub") radiohub = argv[i + 1];
    if (a == "--idle-seconds") idleSeconds = std::atoi(argv[i + 1]);
    if (a == "--requests") requests = std::atoi(argv[i + 1]);
  }
  radiohub = std::filesystem::absolute(radiohub).string();
  // With SIGPIPE ignored, a write to a peer that has gone away returns an error instead of ending
  // the bench.
  signal(SIGPIPE, SIG_IGN);

  char pattern[] = "/tmp/orvanta-radiobench-XXXXXX";
  // mkdtemp rewrites the XXXXXX in the writable array itself.
  const std::filesystem::path home = ::mkdtemp(pattern);
  const std::filesystem::path bus = home / "bus";
  // The bus directory goes into the environment before the desk endpoint is made and before
  // radiohub is spawned with environ, so both processes inherit the same value.
  std::filesystem::create_directories(bus);
  ::chmod(bus.c_str(), 0700);
  ::setenv("ORVANTA_BUS", bus.c_str(), 1);

  // The stations, their handsets and the ports radiohub opens.
  std::vector<std::unique_ptr<handsetsim::PseudoTerminal>> lines;
  // lines[s] and stations[s] belong together: the air thread uses the poll index s for both.
  std::vector<std::unique_ptr<handsetsim::BaseStation>> stations;
  // Each handset line maps a handset number to its 1-based station, each station line maps a
  // station to a Com name, and ports.ini maps that Com name to the pseudo-terminal's device path.
  std::string stationFile, handsetFile, ports = "[ports]\r\n";
  for (int s = 0; s < kStations; ++s) {
    lines.push_back(std::make_unique<handsetsim::PseudoTerminal>());
    std::vector<int> numbers;
    for (int i = 0; i < kHandsetsPerStation; ++i) {
      numbers.push_back(HandsetNumber(s, i));
      handsetFile += std::to_string(HandsetNumber(s, i)) + " " + std::to_string(s + 1) + "\r\n";
    }
    stations.push_back(std::make_unique<handsetsim::BaseStation>(numbers, platform::LocalNow,
                                                                 handsetsim::BaseStation::Show{}));
    stationFile += std::to_string(s + 1) + " Com" + std::to_string(s + 1) + "\r\n";
    ports += "Com" + std::to_string(s + 1) + "=" + lines.back()->DevicePath() + "\r\n";
  }
  // The files are written only after every pseudo-terminal exists, since ports.ini needs their
  // device paths, and before radiohub starts.
  platform::WriteFileAtomically(home / "txt/基站.Txt", stationFile);
  platform::WriteFileAtomically(home / "txt/点菜机.Txt", handsetFile);
  platform::WriteFileAtomically(home / "txt/酒店名称.Txt", "Bench\r\n");
  platform::WriteFileAtomically(home / "ports.ini", ports);

  // The front desk: answers every station's T-file at once.
  const std::int64_t deskHandle = ::getpid();
  // The desk is addressed by this process's pid, which radiohub receives as its first argument.
  platform::BusEndpoint desk(deskHandle);
  std::atomic<bool> stop{false};
  std::atomic<std::int64_t> radiohubHandle{0};
  std::thread frontDesk([&] {
    while (!stop) {
      auto m = desk.Receive(std::chrono::milliseconds(100));
      if (!m || m->msg != platform::kMsgExchange) continue;
      // A message whose nonzero wParam equals its lParam is taken as radiohub announcing its own
      // handle; every other exchange carries in lParam the number n whose T-file is answered by an
      // R-file holding its first line and "ok".
      if (m->wParam != 0 && m->wParam == m->lParam) {
        radiohubHandle = m->lParam;
        continue;
      }
      const std::string n = std::to_string(m->lParam);
      const auto tfile = platform::ReadFile(platform::ResolveName(home, "TXT\\T" + n + ".Txt"));
      if (!tfile) continue;
      const std::string header = tfile->substr(0, tfile->find("\r\n"));
      platform::WriteFileAtomically(platform::ResolveName(home, "TXT\\R" + n + ".Txt"),
                                    header + "\r\nok\r\n", platform::Durability::kTransient);
      platform::PostBusMessage(radiohubHandle, {platform::kMsgExchange, 0, m->lParam});
    }
  });

  // The handsets: everything the lines receive is answered as the stations answer it. Station 0
  // also timestamps handset 201's request: its last byte written, the answer's first byte read.
  std::mutex keyMutex;
  std::atomic<bool> measuring{false};
  std::vector<double> latencies;
  Clock::time_point lastRequestByte{};
  bool waitingFirstByte = false;
  std::thread air([&] {
    std::vector<pollfd> fds;
    for (auto& line : lines) fds.push_back({line->Fd(), POLLIN, 0});
    char buffer[4096];
    while (!stop) {
      if (::poll(fds.data(), fds.size(), 100) <= 0) continue;
      for (std::size_t s = 0; s < fds.size(); ++s) {
        if (!(fds[s].revents & POLLIN)) continue;
        const ssize_t n = ::read(fds[s].fd, buffer, sizeof buffer);
        if (n <= 0) continue;
        // The arrival time is read before taking the lock, so waiting for the main thread does not
        // inflate the latency.
        const auto arrived = Clock::now();
        std::lock_guard lock(keyMutex);
        // Only the first read on station 0 after a request is timed; clearing the flag keeps one
        // sample per request.
        if (s == 0 && waitingFirstByte) {
          latencies.push_back(
              std::chrono::duration<double, std::milli>(arrived - lastRequestByte).count());
          waitingFirstByte = false;
        }
        // AwaitingAnswer is sampled before Receive so that the check below catches the moment this
        // Receive made the station send handset 201's request, whose last byte is the reply just
        // written.
        const bool wasAwaiting = stations[s]->AwaitingAnswer(201);
        const std::string reply = stations[s]->Receive(std::string_view(buffer, std::size_t(n)));
        if (!reply.empty()) lines[s]->Write(reply);
        if (s == 0 && measuring && !wasAwaiting && stations[s]->AwaitingAnswer(201)) {
          lastRequestByte = Clock::now();
          waitingFirstByte = true;
        }
      }
    }
  });

  // radiohub itself.
  std::vector<std::string> args = {radiohub, std::to_string(deskHandle), "--home", home.string(),
                                   "--headless"};
  // The pointers refer into args, which stays alive until posix_spawn has copied them; the list
  // ends with nullptr as posix_spawn requires.
  std::vector<char*> argvp;
  for (auto& a : args) argvp.push_back(a.data());
  argvp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, (home / "radiohub.log").c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  if (posix_spawn(&pid, radiohub.c_str(), &actions, nullptr, argvp.data(), environ) != 0) {
    std::fprintf(stderr, "cannot start %s\n", radiohub.c_str());
    return 1;
  }

  // Start-up and the first polls are kept out of the idle window.
  std::this_thread::sleep_for(std::chrono::seconds(2));  // start-up and first polls
  const long ticksPerSecond = ::sysconf(_SC_CLK_TCK);
  const long long before = CpuTicks(pid);
  const auto t0 = Clock::now();
  std::this_thread::sleep_for(std::chrono::seconds(idleSeconds));
  const long long after = CpuTicks(pid);
  const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
  // Ticks over ticks per second give CPU seconds; for example, 1 tick at 100 ticks per second over
  // 10 s gives 0.1%.
  const double idlePercent = 100.0 * double(after - before) / double(ticksPerSecond) / seconds;
  std::printf(
      "idle: 8 stations x 5 handsets polled for %.1f s: radiohub used %.2f%% of one core "
      "(target: at most 1%%)\n",
      seconds, idlePercent);

  // Latencies are recorded only from here, so nothing from the idle window is counted.
  measuring = true;
  // Each request is keyed under the lock the air thread also holds; the loop then polls Idle every
  // 2 ms for up to 5 s, and a request left unanswered by then adds no sample.
  for (int i = 0; i < requests; ++i) {
    {
      std::lock_guard lock(keyMutex);
      std::string error;
      // A different table each time, so that no request is answered from the handset's cache.
      stations[0]->Key(201, {"query", "T" + std::to_string(100000 + i)}, &error);
    }
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    while (Clock::now() < deadline) {
      {
        std::lock_guard lock(keyMutex);
        if (stations[0]->Idle(201)) break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  // The copy is taken under the lock because the air thread may still be appending.
  measuring = false;
  std::vector<double> measured;
  {
    std::lock_guard lock(keyMutex);
    measured = latencies;
  }
  if (measured.empty()) {
    std::printf("latency: no answers measured (see %s)\n", (home / "radiohub.log").c_str());
  } else {
    std::printf(
        "latency: last request byte to first answer byte over %zu requests: median %.2f ms, "
        "95th percentile %.2f ms, max %.2f ms (target: at most 5 ms)\n",
        measured.size(), Percentile(measured, 0.5), Percentile(measured, 0.95),
        *std::max_element(measured.begin(), measured.end()));
  }

  ::kill(pid, SIGTERM);
  ::waitpid(pid, nullptr, 0);
  // Both threads see stop within their 100 ms poll or receive timeout.
  stop = true;
  air.join();
  frontDesk.join();
  std::error_code ec;
  // The error_code overload keeps a failed removal from throwing.
  std::filesystem::remove_all(home, ec);
  return 0;
}
