/*
 * Rate-limits log lines per key in one-minute windows, each starting at its key's first line, with
 * an optional byte cap shared by all keys. Decide counts what it turns away, and Summaries turns
 * finished windows into one GBK line per key.
 */
#include "waiterhub/gateway/log_budget.h"

#include "text/codec.h"

namespace orvanta::waiterhub::gateway {
namespace {

constexpr auto kWindow = std::chrono::minutes(1);
constexpr std::string_view kOtherKeys = "*";

bool Fits(std::size_t used, std::size_t more, std::size_t limit) {
  // Written as a subtraction so that used + more cannot overflow. kNoLimit skips the check, and a
  // used count already past the limit always fails.
  return limit == kNoLimit || (used <= limit && more <= limit - used);
}

}  // namespace

LogBudget::LogBudget(std::size_t linesPerMinute, std::size_t maxAddresses)
    : LogBudget(LogLimits{.linesPerKey = linesPerMinute, .maxKeys = maxAddresses}) {}

LogBudget::LogBudget(const LogLimits& limits) : limits_(limits) {}

void LogBudget::Report(std::string_view key, std::size_t leftOut) {
  if (leftOut > 0) due_.emplace_back(std::string(key), leftOut);
}

LogBudget::Verdict LogBudget::Decide(std::string_view key,
                                     std::chrono::steady_clock::time_point now, std::size_t bytes) {
  std::lock_guard lock(mutex_);
  std::string name(key);
  // Once maxKeys keys are tracked, unknown keys share the "*" window, so the map grows by at most
  // that one extra entry.
  if (!windows_.contains(name) && windows_.size() >= limits_.maxKeys) name = kOtherKeys;
  auto [it, added] = windows_.try_emplace(name, Window{now});
  Window& w = it->second;
  // A key's window restarts only when that key is asked about again after a minute; its left-out
  // count is queued for Summaries first.
  if (!added && now - w.start >= kWindow) {
    Report(name, w.leftOut);
    w = Window{now};
  }
  if (!allStarted_ || now - all_.start >= kWindow) {
    all_ = Window{now};
    allStarted_ = true;
  }
  if (w.written < limits_.linesPerKey && Fits(w.bytes, bytes, limits_.bytesPerKey) &&
      Fits(all_.bytes, bytes, limits_.bytesOfAllKeys)) {
    ++w.written;
    w.bytes += bytes;
    all_.bytes += bytes;
    return Verdict::kWrite;
  }
  // kLeaveOutFirst marks the first line left out in this key's current window.
  return ++w.leftOut == 1 ? Verdict::kLeaveOutFirst : Verdict::kLeaveOut;
}

std::vector<std::string> LogBudget::Summaries(std::chrono::steady_clock::time_point now,
                                              const platform::LocalTime& wallClock) {
  std::lock_guard lock(mutex_);
  for (auto it = windows_.begin(); it != windows_.end();) {
    // Windows whose minute is over are reported and removed here, even for keys that were never
    // asked about again.
    if (now - it->second.start >= kWindow) {
      Report(it->first, it->second.leftOut);
      it = windows_.erase(it);
    } else {
      ++it;
    }
  }
  std::vector<std::string> lines;
  for (const auto& [key, leftOut] : due_) {
    lines.push_back(
        platform::TimeWithMillis(wallClock) + "," + key +
        text::Utf8ToGbk(" ,一分钟内另有" + std::to_string(leftOut) + "条同类记录未写入"));
  }
  due_.clear();
  return lines;
}

}  // namespace orvanta::waiterhub::gateway
