// Reading the platform's answers: ParseAnswer on answers of 256 KiB up to the 8 MiB limit, a list
// of empty objects ({"status":1,"list":[],"junk":[{},{},...]}) and a list of zeros, with the
// CPU time per MiB printed for each size (flat when the parse is linear in the size). Beside them,
// on small sizes only, nlohmann's parse with a callback (the way the depth used to be checked),
// whose time per MiB grows with the size.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "shoplink/bridge/platform_json.h"

namespace {

using orvanta::shoplink::bridge::kMaxAnswerBytes;
using orvanta::shoplink::bridge::ParseAnswer;

// An answer of exactly `bytes` bytes: the prefix, `element` repeated with commas, blanks to fill.
std::string Answer(std::size_t bytes, const std::string& prefix, const std::string& element) {
  const std::string suffix = "]}";
  std::string text = prefix;
  text.reserve(bytes);
  while (text.size() + element.size() + 1 + suffix.size() <= bytes) {
    if (text.size() > prefix.size()) text += ',';
    text += element;
  }
  text += suffix;
  text.append(bytes - text.size(), ' ');
  return text;
}

std::string Objects(std::size_t bytes) {
  return Answer(bytes, R"({"status":1,"list":[],"junk":[)", "{}");
}
std::string Zeros(std::size_t bytes) { return Answer(bytes, R"({"status":1,"list":[)", "0"); }

void Parse(benchmark::State& state, std::string (*make)(std::size_t)) {
  const std::string text = make(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    nlohmann::json doc = ParseAnswer(text);
    benchmark::DoNotOptimize(doc);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
  state.SetComplexityN(state.range(0));
}

void BM_ParseAnswerObjects(benchmark::State& state) { Parse(state, Objects); }
void BM_ParseAnswerZeros(benchmark::State& state) { Parse(state, Zeros); }

// The parse with a callback that keeps everything, as the depth check used to be done.
void BM_CallbackParseObjects(benchmark::State& state) {
  const std::string text = Objects(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    nlohmann::json doc = nlohmann::json::parse(
        text, [](int, nlohmann::json::parse_event_t, nlohmann::json&) { return true; });
    benchmark::DoNotOptimize(doc);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
  state.SetComplexityN(state.range(0));
}

constexpr std::int64_t kKiB = 1024;

BENCHMARK(BM_ParseAnswerObjects)
    ->RangeMultiplier(2)
    ->Range(256 * kKiB, static_cast<std::int64_t>(kMaxAnswerBytes))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->Complexity(benchmark::oN);
BENCHMARK(BM_ParseAnswerZeros)
    ->RangeMultiplier(2)
    ->Range(256 * kKiB, static_cast<std::int64_t>(kMaxAnswerBytes))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->Complexity(benchmark::oN);
BENCHMARK(BM_CallbackParseObjects)
    ->RangeMultiplier(2)
    ->Range(32 * kKiB, 128 * kKiB)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Complexity(benchmark::oNSquared);

// Prints the time per MiB of each size after the table.
class PerMiBReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration || run.complexity_n <= 0) continue;
      const double mib = static_cast<double>(run.complexity_n) / (1024.0 * 1024.0);
      // CPU time, in the benchmark's unit (milliseconds): the machines are shared, and a parse
      // neither waits nor sleeps.
      const double ms = run.GetAdjustedCPUTime();
      perMiB[run.run_name.function_name].push_back({mib, ms / mib});
    }
  }
  std::map<std::string, std::vector<std::pair<double, double>>> perMiB;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  PerMiBReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  for (const auto& [name, sizes] : reporter.perMiB) {
    std::printf("%s, CPU ms per MiB:", name.c_str());
    for (const auto& [mib, ms] : sizes) std::printf("  %.3g MiB %.1f", mib, ms);
    std::printf("\n");
  }
  std::printf("target: ParseAnswer's time per MiB about the same at every size up to %zu MiB\n",
              kMaxAnswerBytes >> 20);
  benchmark::Shutdown();
  return 0;
}
