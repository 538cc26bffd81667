#pragma once
// Lines that the outside can make without end are written one by one only within a budget per
// minute; the rest are counted, and once the minute is over one line per key tells how many of
// that key were left out. The gateway keeps three: lines one address can repeat (requests that
// failed or were refused, requests from devices outside the registry, connections refused or
// closed by a limit) counted per address and for the whole gateway; the request lines of each
// registered device, counted per device; and the text devices hand in for their own log files,
// counted per device and for the whole gateway. The worker and the I/O side both ask, so a mutex
// guards the counts.
#include <chrono>
#include <cstddef>
#include <limits>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/local_time.h"

namespace orvanta::waiterhub::gateway {

inline constexpr std::size_t kNoLimit = std::numeric_limits<std::size_t>::max();

inline constexpr std::size_t kLoggedLinesPerAddressAndMinute = 20;
// All addresses together: the lines one address may write are a few kilobytes, and any number of
// addresses must not add up to more than this a minute.
inline constexpr std::size_t kLoggedBytesOfAllAddressesPerMinute = std::size_t{1024} * 1024;
// The request lines of one registered device: a tablet fetching the whole catalogue makes a few
// thousand requests of a line of about a hundred bytes each.
inline constexpr std::size_t kLoggedBytesPerDeviceAndMinute = std::size_t{512} * 1024;
// The text a device hands in for its log files (`check`, `query`): four entries of the longest
// kind (64 KiB of text and the entry's head) per device, and no more than this for all devices
// together.
inline constexpr std::size_t kDeviceTextBytesPerDeviceAndMinute = std::size_t{4} * 65 * 1024;
inline constexpr std::size_t kDeviceTextBytesOfAllDevicesPerMinute = std::size_t{1024} * 1024;
// Keys counted one by one; past it, the keys not yet known share one count.
inline constexpr std::size_t kMaxCountedAddresses = 4096;

struct LogLimits {
  std::size_t linesPerKey = kLoggedLinesPerAddressAndMinute;
  std::size_t bytesPerKey = kNoLimit;
  std::size_t bytesOfAllKeys = kNoLimit;
  std::size_t maxKeys = kMaxCountedAddresses;
};

class LogBudget {
 public:
  enum class Verdict {
    kWrite,
    kLeaveOut,
    kLeaveOutFirst,  // the first line of its key left out in this minute
  };

  explicit LogBudget(std::size_t linesPerMinute = kLoggedLinesPerAddressAndMinute,
                     std::size_t maxAddresses = kMaxCountedAddresses);
  explicit LogBudget(const LogLimits& limits);

  // Whether a line of `bytes` from `key` may be written now; a line left out is counted.
  Verdict Decide(std::string_view key, std::chrono::steady_clock::time_point now,
                 std::size_t bytes = 0);
  bool Allow(std::string_view key, std::chrono::steady_clock::time_point now,
             std::size_t bytes = 0) {
    return Decide(key, now, bytes) == Verdict::kWrite;
  }
  // One line (GBK) per key whose minute is over with lines left out:
  // "hh:nn:ss.zzz,<key> ,一分钟内另有<n>条同类记录未写入". The counts are then forgotten.
  std::vector<std::string> Summaries(std::chrono::steady_clock::time_point now,
                                     const platform::LocalTime& wallClock);

 private:
  struct Window {
    std::chrono::steady_clock::time_point start;
    std::size_t written = 0;
    std::size_t bytes = 0;
    std::size_t leftOut = 0;
  };
  void Report(std::string_view key, std::size_t leftOut);

  std::mutex mutex_;
  LogLimits limits_;
  std::unordered_map<std::string, Window> windows_;
  Window all_;  // every key together
  bool allStarted_ = false;
  std::vector<std::pair<std::string, std::size_t>> due_;  // minutes over, not yet reported
};

}  // namespace orvanta::waiterhub::gateway
