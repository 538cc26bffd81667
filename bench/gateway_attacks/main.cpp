// Adversarial driver for waiterhub: replays attacks of hostile or careless clients against the
// real gateway (frontdesk-sim as the front desk, a fresh copy of the demo restaurant per attack)
// and prints, per attack, the gateway's resident memory, the disk it wrote, whether the
// well-behaved registered device was still answered within a second, and whether the gateway
// still runs.
//
//   gateway_attacks [--bin build/bin] [--demo examples/demo] [--seconds 10] [--port N]
//                   [--attack N ...]
// With --port the gateway listens on N and sends its discovery replies to N + 1 (each attack's
// gateway in turn); without it, on free ports.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <iostream>
#include <set>
#include <string>
#include <thread>

#include "attacks.h"
#include "gateway_process.h"
#include "probe.h"

using namespace orvanta::bench;
using Clock = std::chrono::steady_clock;

namespace {

struct Options {
  std::filesystem::path bin = "build/bin";
  std::filesystem::path demo = "examples/demo";
  std::chrono::seconds duration{10};
  int port = 0;
  std::set<int> only;
};

// Attack 5 holds more than a thousand connections; the gateway inherits the limit as well.
void RaiseOpenFileLimit() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) == 0) {
    limit.rlim_cur = std::min<rlim_t>(limit.rlim_max, 8192);
    ::setrlimit(RLIMIT_NOFILE, &limit);
  }
}

double Mb(double bytes) { return bytes / (1024.0 * 1024.0); }

void Run(const Attack& attack, const Options& o) {
  std::printf("== %s: %s\n", attack.name, attack.summary);
  std::fflush(stdout);
  GatewayLaunch launch{o.bin, o.demo, {}, o.port};
  // Any positive handle serves as the watchdog: heartbeats to it go nowhere.
  if (attack.withWatchdog) launch.gatewayArgs.push_back("999999");
  GatewayProcess gateway(launch);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const double rssBefore = gateway.RssMb();
  const auto bytesBefore = gateway.FolderBytes();
  const auto filesBefore = gateway.FolderFiles();
  const auto outputBefore = gateway.OutputBytes();

  AttackFigures figures;
  ProbeFigures probe;
  const auto start = Clock::now();
  {
    WellBehavedDevice device(gateway.Port());
    figures = attack.run(gateway, device, o.duration);
    // The automatic shutdown happens on the gateway's next one-second tick.
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    probe = device.Figures();
  }
  const double minutes = std::chrono::duration<double>(Clock::now() - start).count() / 60.0;
  const bool alive = gateway.Alive();
  const double written = double(gateway.FolderBytes()) - double(bytesBefore);

  for (const std::string& line : figures.lines) std::printf("   %s\n", line.c_str());
  if (alive) {
    std::printf("   resident memory: %.1f MB before, peak %.1f MB, %.1f MB after\n", rssBefore,
                gateway.PeakRssMb(), gateway.RssMb());
  }
  std::printf(
      "   disk written: %.2f MB in the program folder (%.2f MB/min), %ld new files; status "
      "output %.2f MB\n",
      Mb(written), Mb(written) / minutes, long(gateway.FolderFiles()) - long(filesBefore),
      Mb(double(gateway.OutputBytes()) - double(outputBefore)));
  std::printf("   well-behaved device: %d of %d answered within 1 s (slowest %.0f ms)\n",
              probe.answeredInTime, probe.asked, probe.slowestMs);
  std::printf("   gateway running: %s\n", alive ? "yes" : "NO");
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto next = [&] { return std::string(i + 1 < argc ? argv[++i] : ""); };
    if (a == "--bin") {
      o.bin = next();
    } else if (a == "--demo") {
      o.demo = next();
    } else if (a == "--seconds") {
      o.duration = std::chrono::seconds(std::stoi(next()));
    } else if (a == "--port") {
      o.port = std::stoi(next());
    } else if (a == "--attack") {
      o.only.insert(std::stoi(next()));
    } else {
      std::cerr << "usage: gateway_attacks [--bin DIR] [--demo DIR] [--seconds N] [--port N] "
                   "[--attack 1-"
                << Attacks().size() << " ...]\n";
      return 2;
    }
  }
  o.bin = std::filesystem::absolute(o.bin);
  o.demo = std::filesystem::absolute(o.demo);
  RaiseOpenFileLimit();
  const auto& attacks = Attacks();
  for (std::size_t i = 0; i < attacks.size(); ++i) {
    if (!o.only.empty() && !o.only.count(int(i) + 1)) continue;
    try {
      Run(attacks[i], o);
    } catch (const std::exception& e) {
      std::printf("   failed: %s\n", e.what());
    }
  }
  return 0;
}
