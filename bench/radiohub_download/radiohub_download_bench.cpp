// A download as a restaurant runs it: the menu of 2,000 dishes (100-byte records) to 10 handsets
// on one base station, played by handset-sim's station on a pseudo-terminal, with a front desk on
// the message bus that agrees at once. radiohub runs without the pauses real handsets need to
// store a record (they are waits, not work). Measures, per record:
//   - the bytes and turns on the wire and the time they would take at 19,200 baud 8N1 (10 bits a
//     byte);
//   - radiohub's own time: from the last confirmation byte written to the first byte of the next
//     record read (pseudo-terminal latency included, so an upper bound);
// and prints the medians and their ratio (target: radiohub's own time at most 5% of the wire's).
//   bench_radiohub_download [--radiohub PATH] [--dishes N] [--handsets N]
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
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base_station.h"
#include "platform/files.h"
#include "platform/message_bus.h"
#include "pseudo_terminal.h"

extern char** environ;

using namespace orvanta;
using Clock = std::chrono::steady_clock;

namespace {

constexpr double kBytesPerSecond = 19200.0 / 10.0;  // 8 data bits, start and stop bit

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, std::size_t(p * double(v.size())))];
}

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

}  // namespace

int main(int argc, char** argv) {
  std::string radiohub = "build/bin/radiohub";
  int dishes = 2000, handsetCount = 10;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string a = argv[i];
    if (a == "--radiohub") radiohub = argv[i + 1];
    if (a == "--dishes") dishes = std::max(1, std::atoi(argv[i + 1]));
    if (a == "--handsets") handsetCount = std::clamp(std::atoi(argv[i + 1]), 1, 50);
  }
  radiohub = std::filesystem::absolute(radiohub).string();
  signal(SIGPIPE, SIG_IGN);

  char pattern[] = "/tmp/orvanta-downloadbench-XXXXXX";
  const std::filesystem::path home = ::mkdtemp(pattern);
  const std::filesystem::path bus = home / "bus";
  std::filesystem::create_directories(bus);
  ::chmod(bus.c_str(), 0700);
  ::setenv("ORVANTA_BUS", bus.c_str(), 1);

  handsetsim::PseudoTerminal line;
  std::vector<int> numbers;
  std::string handsetFile;
  for (int i = 0; i < handsetCount; ++i) {
    numbers.push_back(201 + i);
    handsetFile += std::to_string(201 + i) + " 1\r\n";
  }
  handsetsim::BaseStation station(numbers, platform::LocalNow, handsetsim::BaseStation::Show{});
  std::string menu;
  for (int i = 0; i < dishes; ++i) {
    char record[128];
    std::snprintf(record, sizeof record, "%07d%-20s%-9d%-4s%-60s", i + 1, "Dish", 10 + i % 90, "pc",
                  "DISH");
    menu += std::string(record) + "\r\n";
  }
  platform::WriteFileAtomically(home / "txt/基站.Txt", "1 Com1\r\n");
  platform::WriteFileAtomically(home / "txt/点菜机.Txt", handsetFile);
  platform::WriteFileAtomically(home / "txt/酒店名称.Txt", "Bench\r\n");
  platform::WriteFileAtomically(home / "txt/菜品表.Txt", menu);
  platform::WriteFileAtomically(home / "ports.ini",
                                "[ports]\r\nCom1=" + line.DevicePath() + "\r\n");

  // The front desk: agrees to every download at once.
  const std::int64_t deskHandle = ::getpid();
  platform::BusEndpoint desk(deskHandle);
  std::atomic<bool> stop{false};
  std::thread frontDesk([&] {
    std::int64_t radiohubHandle = 0;
    while (!stop) {
      auto m = desk.Receive(std::chrono::milliseconds(100));
      if (!m || m->msg != platform::kMsgExchange) continue;
      if (m->wParam != 0 && m->wParam == m->lParam) radiohubHandle = m->lParam;
      if (m->wParam == 0 && m->lParam == 11 && radiohubHandle != 0) {
        platform::PostBusMessage(radiohubHandle, {platform::kMsgExchange, 0, 11});
      }
    }
  });

  std::vector<std::string> args = {radiohub,     std::to_string(deskHandle),
                                   "--home",     home.string(),
                                   "--headless", "--download",
                                   "Com1",       "--tables",
                                   "菜品",       "--download-pauses",
                                   "0",          "--exit-after-download"};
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

  // The air: what radiohub writes is answered as the station answers it, with the clock read at
  // every read and write.
  std::vector<double> ownMs, wireBytes, wireTurns;
  std::size_t bytesSinceRecord = 0, turnsSinceRecord = 0, totalBytes = 0, totalTurns = 0;
  std::size_t records = 0;
  int lastDirection = 0;  // 1 radiohub spoke, 2 the station
  Clock::time_point lastWrite{}, firstRecord{}, lastRecordEnd{};
  int status = -1;
  const auto deadline = Clock::now() + std::chrono::minutes(10);
  char buffer[4096];
  while (Clock::now() < deadline) {
    if (::waitpid(pid, &status, WNOHANG) == pid) break;
    pollfd p{line.Fd(), POLLIN, 0};
    if (::poll(&p, 1, 100) <= 0) continue;
    const ssize_t n = ::read(line.Fd(), buffer, sizeof buffer);
    if (n <= 0) continue;
    const auto arrived = Clock::now();
    const std::string_view bytes(buffer, std::size_t(n));
    if (bytes.size() > 2 && bytes[0] == '\0' && static_cast<unsigned char>(bytes[1]) == 0xFE) {
      if (records > 0) {
        ownMs.push_back(Ms(arrived - lastWrite));
        wireBytes.push_back(double(bytesSinceRecord));
        wireTurns.push_back(double(turnsSinceRecord));
      } else {
        firstRecord = arrived;
      }
      bytesSinceRecord = turnsSinceRecord = 0;
      ++records;
    }
    if (lastDirection != 1) {
      ++turnsSinceRecord;
      ++totalTurns;
    }
    lastDirection = 1;
    bytesSinceRecord += bytes.size();
    totalBytes += bytes.size();
    const std::string reply = station.Receive(bytes);
    if (!reply.empty()) {
      line.Write(reply);
      lastWrite = Clock::now();
      if (records > 0) lastRecordEnd = lastWrite;
      ++turnsSinceRecord;
      ++totalTurns;
      lastDirection = 2;
      bytesSinceRecord += reply.size();
      totalBytes += reply.size();
    }
  }
  if (::waitpid(pid, &status, WNOHANG) == 0) {
    ::kill(pid, SIGTERM);
    ::waitpid(pid, &status, 0);
  }
  stop = true;
  frontDesk.join();

  std::size_t complete = 0;
  for (int n : numbers) {
    const auto* held = station.Held(n);
    if (held && held->count(2) && held->at(2).size() == std::size_t(dishes)) ++complete;
  }
  const double wireMedianMs = Median(wireBytes) / kBytesPerSecond * 1000.0;
  const double ownMedian = Median(ownMs);
  std::printf(
      "download of %d dishes to %d handsets: radiohub exit code %d, %zu handsets hold "
      "every dish, %zu record frames seen\n",
      dishes, handsetCount, WIFEXITED(status) ? WEXITSTATUS(status) : -1, complete, records);
  std::printf(
      "wire: %zu bytes and %zu turns in all, %.1f s at 19,200 baud 8N1 (the simulated "
      "line took %.2f s from the first record)\n",
      totalBytes, totalTurns, double(totalBytes) / kBytesPerSecond,
      std::chrono::duration<double>(lastRecordEnd - firstRecord).count());
  std::printf("per record: median %.0f bytes and %.0f turns on the wire = %.2f ms at 19,200 baud\n",
              Median(wireBytes), Median(wireTurns), wireMedianMs);
  std::printf(
      "radiohub's own time per record (last confirmation byte to the next record's first "
      "byte): median %.3f ms, 95th percentile %.3f ms, max %.3f ms\n",
      ownMedian, Percentile(ownMs, 0.95),
      ownMs.empty() ? 0.0 : *std::max_element(ownMs.begin(), ownMs.end()));
  std::printf("ratio of the medians: %.3f%% (target: at most 5%%)\n",
              wireMedianMs > 0 ? 100.0 * ownMedian / wireMedianMs : 0.0);
  std::error_code ec;
  std::filesystem::remove_all(home, ec);
  return complete == std::size_t(handsetCount) ? 0 : 1;
}
