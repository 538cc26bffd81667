#pragma once
// How many notices one sending address may have taken a minute. A notice only makes radiohub
// poll a handset with code 3, so nobody needs more than a few; the quota keeps one address from
// flooding the handsets' polls and the log while the others are served as before.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <unordered_map>

namespace orvanta::radiohub::notices {

class NoticeQuota {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::size_t kNoticesPerAddressAndMinute = 200;
  // Addresses counted one by one; past it, the addresses not yet known share one count.
  static constexpr std::size_t kMaxCountedAddresses = 1024;

  explicit NoticeQuota(std::size_t perMinute = kNoticesPerAddressAndMinute,
                       std::size_t maxAddresses = kMaxCountedAddresses);

  // Counts a notice from `address` (IPv4, network order) and says whether it is within the
  // quota.
  bool Take(std::uint32_t address, Clock::time_point now);

 private:
  struct Minute {
    Clock::time_point start;
    std::size_t taken = 0;
  };

  std::size_t perMinute_;
  std::size_t maxAddresses_;
  std::unordered_map<std::uint32_t, Minute> minutes_;
  Minute shared_;  // the addresses beyond maxAddresses_
};

}  // namespace orvanta::radiohub::notices
