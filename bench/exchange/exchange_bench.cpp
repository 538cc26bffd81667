// Round trip of the command file exchange against a front desk that answers at once: the
// event-driven wait (the answer message wakes the worker) against the 50 ms polling it replaces.
// The front desk is a thread of this process, or a second process on the real message bus.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "exchange/command_exchange.h"
#include "platform/file_names.h"
#include "platform/files.h"
#include "platform/message_bus.h"

namespace {

using namespace orvanta;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using exchange::AnswerSignal;
using exchange::CommandExchange;
using exchange::ExchangeOptions;
using exchange::FrontDeskChannel;

const std::vector<std::string> kCommand = {"DC   0012",
                                           "A01     001   1    " + std::string(40, ' ')};

std::filesystem::path MakeTempFolder(const char* tag) {
  std::string pattern =
      (std::filesystem::temp_directory_path() / (std::string("orvanta-bench-") + tag + "-XXXXXX"))
          .string();
  return mkdtemp(pattern.data());
}

// What the front desk does for one command: read T1.TXT, write R1.TXT.
void AnswerCommand(const std::filesystem::path& home) {
  const std::string command =
      platform::ReadFile(platform::ResolveName(home, "TXT\\T1.TXT")).value_or("");
  // A plain overwrite, as the front desk saves its answer (no flush to disk).
  std::ofstream(platform::ResolveName(home, "TXT\\R1.TXT"), std::ios::binary | std::ios::trunc)
      << command.substr(0, 5) << "\r\nOK\r\n";
}

ExchangeOptions Options(const std::filesystem::path& home) {
  ExchangeOptions options;
  options.programFolder = home;
  options.bounds.device = 10s;
  return options;
}

// Front desk as a thread: the poster queues the message, the thread answers and sets the flag.
class ThreadFrontDesk {
 public:
  ThreadFrontDesk(std::filesystem::path home, AnswerSignal& signal)
      : home_(std::move(home)), signal_(signal), thread_([this] { Serve(); }) {}
  ~ThreadFrontDesk() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }
  bool Post(std::int64_t, const platform::BusMessage&) {
    {
      std::lock_guard lock(mutex_);
      ++pending_;
    }
    wake_.notify_all();
    return true;
  }

 private:
  void Serve() {
    std::unique_lock lock(mutex_);
    while (true) {
      wake_.wait(lock, [this] { return stop_ || pending_ > 0; });
      if (stop_) return;
      --pending_;
      lock.unlock();
      AnswerCommand(home_);
      signal_.Set();
      lock.lock();
    }
  }
  std::filesystem::path home_;
  AnswerSignal& signal_;
  std::mutex mutex_;
  std::condition_variable wake_;
  int pending_ = 0;
  bool stop_ = false;
  std::thread thread_;
};

struct Figures {
  double medianMs = 0;
  double p99Ms = 0;
};
Figures gThread, gBus, gPolled;

Figures Record(benchmark::State& state, std::vector<double>& samples) {
  std::sort(samples.begin(), samples.end());
  Figures f;
  if (!samples.empty()) {
    f.medianMs = samples[samples.size() / 2];
    f.p99Ms = samples[std::min(samples.size() - 1, samples.size() * 99 / 100)];
  }
  state.counters["median_ms"] = f.medianMs;
  state.counters["p99_ms"] = f.p99Ms;
  return f;
}

double MsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Times one exchange per iteration and reports median and p99.
Figures TimeExchanges(benchmark::State& state, CommandExchange& exchange) {
  std::vector<double> samples;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    auto result = exchange.Run(kCommand, "adddish");
    samples.push_back(MsSince(start));
    if (!result.answered) state.SkipWithError("front desk did not answer");
    benchmark::DoNotOptimize(result);
  }
  return Record(state, samples);
}

void BM_ExchangeWithThreadFrontDesk(benchmark::State& state) {
  const std::filesystem::path home = MakeTempFolder("thread");
  AnswerSignal signal;
  ThreadFrontDesk desk(home, signal);
  FrontDeskChannel channel(
      1, [&](std::int64_t h, const platform::BusMessage& m) { return desk.Post(h, m); }, signal);
  CommandExchange exchange(Options(home), channel);
  gThread = TimeExchanges(state, exchange);
  std::filesystem::remove_all(home);
}

// The front desk in its own process, talking over the message bus as the real one does.
void BM_ExchangeWithFrontDeskProcessOnTheBus(benchmark::State& state) {
  const std::filesystem::path home = MakeTempFolder("bus");
  const std::filesystem::path bus = MakeTempFolder("busdir");
  const std::int64_t gatewayHandle = ::getpid();
  const pid_t child = ::fork();
  if (child == 0) {
    platform::BusEndpoint desk(::getpid(), bus);
    while (true) {
      std::optional<platform::BusMessage> m = desk.Receive(5000ms);
      if (!m || m->msg == platform::kMsgClose) break;
      if (m->msg == platform::kMsgExchange && m->lParam == 1) {
        AnswerCommand(home);
        platform::PostBusMessage(gatewayHandle, {platform::kMsgExchange, 0, 0}, bus);
      }
    }
    std::_Exit(0);
  }
  const std::int64_t deskHandle = child;
  platform::BusEndpoint gateway(gatewayHandle, bus);
  while (!platform::IsBusHandleAlive(deskHandle, bus)) std::this_thread::sleep_for(1ms);

  // The shell's bus reader: the answer message sets the flag.
  AnswerSignal signal;
  std::atomic<bool> stop{false};
  std::thread reader([&] {
    while (!stop) {
      if (auto m = gateway.Receive(50ms); m && m->msg == platform::kMsgExchange) signal.Set();
    }
  });
  FrontDeskChannel channel(
      deskHandle,
      [&](std::int64_t h, const platform::BusMessage& m) {
        return platform::PostBusMessage(h, m, bus);
      },
      signal);
  CommandExchange exchange(Options(home), channel);
  gBus = TimeExchanges(state, exchange);
  stop = true;
  reader.join();
  platform::PostBusMessage(deskHandle, {platform::kMsgClose, 0, 0}, bus);
  ::waitpid(child, nullptr, 0);
  std::filesystem::remove_all(home);
  std::filesystem::remove_all(bus);
}

// The wait this design replaced: look at the flag every 50 ms.
void BM_PolledWaitOf50ms(benchmark::State& state) {
  const std::filesystem::path home = MakeTempFolder("poll");
  AnswerSignal signal;
  ThreadFrontDesk desk(home, signal);
  std::vector<double> samples;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    platform::WriteFileAtomically(platform::ResolveName(home, "TXT\\T1.TXT"),
                                  kCommand[0] + "\r\n" + kCommand[1] + "\r\n");
    signal.Clear();
    desk.Post(1, {platform::kMsgExchange, 0, 1});
    for (int polls = 0; polls < 3001 && !signal.IsSet(); ++polls) {
      std::this_thread::sleep_for(50ms);
    }
    auto answer = platform::ReadFile(platform::ResolveName(home, "TXT\\R1.TXT"));
    samples.push_back(MsSince(start));
    benchmark::DoNotOptimize(answer);
  }
  gPolled = Record(state, samples);
  std::filesystem::remove_all(home);
}

BENCHMARK(BM_ExchangeWithThreadFrontDesk)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExchangeWithFrontDeskProcessOnTheBus)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PolledWaitOf50ms)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(40);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::printf("\nexchange round trip, median per request (target <= 2 ms):\n");
  std::printf("  front desk thread        %8.3f ms  (p99 %.3f ms)\n", gThread.medianMs,
              gThread.p99Ms);
  std::printf("  front desk process, bus  %8.3f ms  (p99 %.3f ms)  %s\n", gBus.medianMs, gBus.p99Ms,
              gBus.medianMs > 0 && gBus.medianMs <= 2.0 ? "target met" : "target missed");
  std::printf("  50 ms polling wait       %8.3f ms  (p99 %.3f ms)\n", gPolled.medianMs,
              gPolled.p99Ms);
  if (gBus.medianMs > 0) {
    std::printf("  polling costs %.0fx the event-driven wait\n", gPolled.medianMs / gBus.medianMs);
  }
  return 0;
}
