#pragma once
// Log lines that one address can make without end — requests that failed or were refused,
// requests from devices that are not in the registry, connections refused or closed by a limit —
// are written one by one only up to a number per address and minute. The rest are counted, and
// once the minute is over one line tells how many of that address were left out. Lines of
// registered devices going about their work are not counted here: each of their requests keeps
// its line. The worker and the I/O side both ask, so a mutex guards the counts.
#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "waiterhub/gateway/local_time.h"

namespace orvanta::waiterhub::gateway {

inline constexpr std::size_t kLoggedLinesPerAddressAndMinute = 20;
// Addresses counted one by one; past it, the addresses not yet known share one count.
inline constexpr std::size_t kMaxCountedAddresses = 4096;

class LogBudget {
 public:
  explicit LogBudget(std::size_t linesPerMinute = kLoggedLinesPerAddressAndMinute,
                     std::size_t maxAddresses = kMaxCountedAddresses);

  // True when a line from `address` may be written now; otherwise it is counted as left out.
  bool Allow(std::string_view address, std::chrono::steady_clock::time_point now);
  // One line (GBK) per address whose minute is over with lines left out:
  // "hh:nn:ss.zzz,<address> ,一分钟内另有<n>条同类记录未写入". The counts are then forgotten.
  std::vector<std::string> Summaries(std::chrono::steady_clock::time_point now,
                                     const LocalTime& wallClock);

 private:
  struct Window {
    std::chrono::steady_clock::time_point start;
    std::size_t written = 0;
    std::size_t leftOut = 0;
  };
  void Report(std::string_view address, std::size_t leftOut);

  std::mutex mutex_;
  std::size_t linesPerMinute_;
  std::size_t maxAddresses_;
  std::unordered_map<std::string, Window> windows_;
  std::vector<std::pair<std::string, std::size_t>> due_;  // minutes over, not yet reported
};

}  // namespace orvanta::waiterhub::gateway
