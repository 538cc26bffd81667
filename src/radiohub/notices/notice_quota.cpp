/*
 * Counts notices per sender address in fixed one-minute windows, each begun by the first notice
 * after the previous window ended. New addresses that still find the map full after a sweep share
 * the single count shared_.
 */
#include "radiohub/notices/notice_quota.h"

#include <iterator>

namespace orvanta::radiohub::notices {

NoticeQuota::NoticeQuota(std::size_t perMinute, std::size_t maxAddresses)
    : perMinute_(perMinute), maxAddresses_(maxAddresses) {}

bool NoticeQuota::Take(std::uint32_t address, Clock::time_point now) {
  constexpr auto kMinute = std::chrono::minutes(1);
  auto found = minutes_.find(address);
  // The sweep runs only when an unknown address finds the map full.
  if (found == minutes_.end() && minutes_.size() >= maxAddresses_) {
    // Forget the addresses whose minute is over before giving up on counting one by one.
    for (auto it = minutes_.begin(); it != minutes_.end();) {
      it = now - it->second.start >= kMinute ? minutes_.erase(it) : std::next(it);
    }
  }
  Minute* minute = &shared_;
  if (found != minutes_.end()) {
    minute = &found->second;
  } else if (minutes_.size() < maxAddresses_) {
    minute = &minutes_.emplace(address, Minute{now, 0}).first->second;
  }
  if (now - minute->start >= kMinute) *minute = Minute{now, 0};
  // With 200 a minute, the 201st notice within one window is refused and not counted.
  if (minute->taken >= perMinute_) return false;
  ++minute->taken;
  return true;
}

}  // namespace orvanta::radiohub::notices
