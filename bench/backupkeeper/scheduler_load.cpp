// backupkeeper --headless against dbserver-sim: with 200 plans, the CPU it takes and the
// connections it holds while idle for 60 s (targets: at most 0.5% of a core, one connection); then
// 50 plans due within one minute, and how late each backup started after its planned second
// (target: within 1 s).
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "backupkeeper/database/odbc_connection.h"
#include "backupkeeper/service/plan_desk.h"
#include "driven_process.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/local_time.h"

namespace {

using namespace orvanta;
using namespace std::chrono_literals;

// Paths of the benchmarked programs, under the directory the build passes in as ORVANTA_BIN.
std::string Bin(const char* name) { return std::string(ORVANTA_BIN) + "/" + name; }

// An unreadable or missing file reads as empty text, so the port poll below keeps waiting instead
// of failing.
std::string ReadAll(const std::filesystem::path& path) {
  return platform::ReadFile(path).value_or("");
}

// User and system time of the process, in clock ticks.
long CpuTicks(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), {});
  // The command name in field 2 sits in parentheses and may itself hold spaces or ')', so parsing
  // starts two characters after the last ')'; the first field read is then field 3.
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  std::string field;
  long utime = 0;
  long stime = 0;
  // Counting from 3, user time is field 14 and system time field 15; if the text ends early, the
  // missing values stay 0.
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14) utime = std::stol(field);
    if (i == 15) stime = std::stol(field);
  }
  return utime + stime;
}

// Established TCP connections of process `pid` to `port` on loopback (its sockets' inodes
// matched against the kernel's table).
int ConnectionsTo(pid_t pid, int port) {
  std::set<std::string> inodes;
  std::error_code ec;
  // Errors are kept in `ec` and end the loop, so a process that has gone yields no inodes and a
  // count of 0.
  for (const auto& fd :
       std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
    const std::string target = std::filesystem::read_symlink(fd.path(), ec).string();
    // A socket link reads "socket:[inode]": dropping the 8 leading characters and the closing
    // bracket turns "socket:[4711]" into "4711", the form the inode column of the table uses.
    if (target.starts_with("socket:[")) inodes.insert(target.substr(8, target.size() - 9));
  }
  // Only the IPv4 table is read; its first line is a header.
  std::ifstream tcp("/proc/net/tcp");
  std::string line;
  std::getline(tcp, line);
  int count = 0;
  char wanted[8];
  // The kernel writes ports as four uppercase hex digits, so port 5000 is looked for as "1388".
  std::snprintf(wanted, sizeof wanted, "%04X", port);
  while (std::getline(tcp, line)) {
    std::istringstream fields(line);
    std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
    fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >>
        timeout >> inode;
    // State "01" is an established connection; only the remote port after the colon is compared,
    // together with the inode that ties the socket to `pid`.
    if (state == "01" && remote.substr(remote.find(':') + 1) == wanted && inodes.contains(inode)) {
      ++count;
    }
  }
  return count;
}

// Local wall-clock time `s` seconds from the moment of the call.
platform::LocalTime Plus(std::chrono::seconds s) {
  return platform::LocalTimeOf(std::chrono::system_clock::now() + s);
}

// One plan backing up the one simulated database into `folder` at the hour, minute and second of
// `at`, each written as two digits (4-byte buffers hold two digits and the terminator).
backupkeeper::plans::PlanInput Plan(const std::string& name, const platform::LocalTime& at,
                                    const std::string& folder) {
  char h[4], m[4], s[4];
  std::snprintf(h, sizeof h, "%02d", at.hour);
  std::snprintf(m, sizeof m, "%02d", at.minute);
  std::snprintf(s, sizeof s, "%02d", at.second);
  backupkeeper::plans::PlanInput input;
  input.name = name;
  input.folder = folder;
  input.databases = {"vemarv7_demo"};
  input.hours = h;
  input.minutes = m;
  input.seconds = s;
  return input;
}

}  // namespace

int main() {
  char pattern[] = "/tmp/orvanta-bench-backupkeeper.XXXXXX";
  const std::filesystem::path home = mkdtemp(pattern);
  std::filesystem::create_directories(home / "program");
  std::filesystem::create_directories(home / "backups");
  const std::string backups = (home / "backups").string() + "/";

  // Port 0 lets the simulator choose a free port, which it reports on its output; the loop below
  // polls that file up to 100 times, 100 ms apart, about 10 s in all.
  const pid_t server = bench::SpawnWithOutput(
      {Bin("dbserver-sim"), "--port", "0", "--database", "vemarv7_demo", "--quiet"},
      home / "dbserver.out");
  int port = 0;
  for (int i = 0; i < 100 && port == 0; ++i) {
    std::smatch m;
    const std::string out = ReadAll(home / "dbserver.out");
    if (std::regex_search(out, m, std::regex("listening on ([0-9]+)"))) port = std::stoi(m[1]);
    std::this_thread::sleep_for(100ms);
  }
  if (port == 0) {
    std::cerr << "dbserver-sim did not start\n";
    return 1;
  }
  platform::WriteFileAtomically(home / "registry.ini",
                                "[HKEY_LOCAL_MACHINE\\Software\\Qarnix\\nyrdak8]\r\nServerName="
                                "127.0.0.1," +
                                    std::to_string(port) + "\r\n");
  // Set before the keeper is spawned, so it inherits the variable through the environment the
  // spawn passes on.
  setenv("ORVANTA_REGISTRY", (home / "registry.ini").c_str(), 1);
  backupkeeper::database::IsolateFromFreeTdsConfiguration();

  // Started before this driver opens a connection of its own, which it would otherwise inherit
  // (the driver's sockets are not closed on exec).
  const pid_t keeper = bench::SpawnWithOutput(
      {Bin("backupkeeper"), "--home", (home / "program").string(), "--headless"},
      home / "backupkeeper.out");
  // The desk works on the same program folder the keeper was started with.
  backupkeeper::service::PlanDesk desk(
      home / "program",
      backupkeeper::service::ServerLink(backupkeeper::service::LoadSettings(home / "program"),
                                        home / "registry.ini"),
      platform::LocalNow);
  // 200 plans at times that do not fall due during the measurement (an hour and more away).
  for (int i = 0; i < 200; ++i) {
    // Plan 0 falls due 3600 s from now and plan 199 at 3600 + 17 × 199 = 6983 s, each 17 s after
    // the previous one.
    desk.Add(Plan("idle" + std::to_string(i), Plus(std::chrono::seconds(3600 + 17 * i)), backups));
  }

  // The pause comes before the first CPU reading, so the keeper's work right after the plans were
  // added is left out of the idle figure.
  std::this_thread::sleep_for(5s);
  const long ticksPerSecond = sysconf(_SC_CLK_TCK);
  const long before = CpuTicks(keeper);
  const auto start = std::chrono::steady_clock::now();
  int mostConnections = 0;
  while (std::chrono::steady_clock::now() - start < 60s) {
    // Sampled every 500 ms, about 120 times; only the highest count is kept.
    mostConnections = std::max(mostConnections, ConnectionsTo(keeper, port));
    std::this_thread::sleep_for(500ms);
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // Ticks over ticks per second give CPU seconds, which are divided by wall seconds: 30 ticks at
  // 100 per second over 60 s is 0.3 s / 60 s = 0.5%.
  const double cpu = 100.0 * double(CpuTicks(keeper) - before) / double(ticksPerSecond) / seconds;
  std::printf(
      "idle with 200 plans: %.2f%% of a core over %.0f s (target <= 0.5%%), at most %d "
      "connection(s) to the server (target 1)\n",
      cpu, seconds, mostConnections);

  // 50 plans within one minute, starting 15 s from now: two at some seconds, one at others.
  for (int i = 0; i < 200; ++i) desk.Remove("idle" + std::to_string(i));
  std::vector<std::string> names;
  for (int i = 0; i < 50; ++i) {
    // Integer division spreads the offsets from 15 s (i = 0) to 74 s (i = 49), consecutive plans 1
    // or 2 s apart: i = 4 gives 19 s, i = 5 gives 21 s.
    const auto at = Plus(std::chrono::seconds(15 + (i * 59) / 49));
    names.push_back("due" + std::to_string(i));
    desk.Add(Plan(names.back(), at, backups));
  }
  // 80 s covers the last plan at about 74 s with room to spare.
  std::this_thread::sleep_for(80s);
  // The keeper is stopped before its output is read, so every start line is in the file.
  bench::StopChild(keeper);
  bench::StopChild(server);

  // "hh:mm:ss.zzz 开始备份数据库：db（计划 name，hh:mm:ss）": started against planned.
  const std::string out = ReadAll(home / "backupkeeper.out");
  // Groups 1 to 4 are the start time with milliseconds, groups 5 to 7 the planned second; only
  // plans named "due" followed by digits match, which leaves the idle plans out.
  const std::regex started(
      "([0-9]{2}):([0-9]{2}):([0-9]{2})\\.([0-9]{3}) 开始备份数据库：[^（]*（计划 due[0-9]+，"
      "([0-9]{2}):([0-9]{2}):([0-9]{2})）");
  int count = 0;
  double worst = 0;
  for (auto it = std::sregex_iterator(out.begin(), out.end(), started);
       it != std::sregex_iterator(); ++it) {
    const auto& m = *it;
    const double at =
        std::stoi(m[1]) * 3600 + std::stoi(m[2]) * 60 + std::stoi(m[3]) + std::stoi(m[4]) / 1000.0;
    const double planned = std::stoi(m[5]) * 3600 + std::stoi(m[6]) * 60 + std::stoi(m[7]);
    double late = at - planned;
    // A start after midnight for a plan just before it looks almost a day early: planned 23:59:59
    // and started 00:00:00.300 gives 0.3 − 86399 = −86398.7, plus 86400 is 1.3 s late.
    if (late < -43200) late += 86400;
    // `worst` starts at 0, so a start before its second never raises it.
    worst = std::max(worst, late);
    ++count;
  }
  std::printf(
      "50 plans within one minute: %d started, the latest %.3f s after its second "
      "(target <= 1 s)\n",
      count, worst);
  std::filesystem::remove_all(home);
  // Success needs exactly 50 start lines, so a missing start and a plan started twice both fail.
  return count == 50 && worst <= 1.0 && cpu <= 0.5 && mostConnections <= 1 ? 0 : 1;
}
