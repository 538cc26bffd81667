#include "waiterhub/gateway/log_budget.h"

#include "text/codec.h"

namespace orvanta::waiterhub::gateway {
namespace {

constexpr auto kWindow = std::chrono::minutes(1);
constexpr std::string_view kOtherAddresses = "*";

}  // namespace

LogBudget::LogBudget(std::size_t linesPerMinute, std::size_t maxAddresses)
    : linesPerMinute_(linesPerMinute), maxAddresses_(maxAddresses) {}

void LogBudget::Report(std::string_view address, std::size_t leftOut) {
  if (leftOut > 0) due_.emplace_back(std::string(address), leftOut);
}

bool LogBudget::Allow(std::string_view address, std::chrono::steady_clock::time_point now) {
  std::lock_guard lock(mutex_);
  std::string key(address);
  if (!windows_.contains(key) && windows_.size() >= maxAddresses_) key = kOtherAddresses;
  auto [it, added] = windows_.try_emplace(key, Window{now});
  Window& w = it->second;
  if (!added && now - w.start >= kWindow) {
    Report(key, w.leftOut);
    w = Window{now};
  }
  if (w.written < linesPerMinute_) {
    ++w.written;
    return true;
  }
  ++w.leftOut;
  return false;
}

std::vector<std::string> LogBudget::Summaries(std::chrono::steady_clock::time_point now,
                                              const LocalTime& wallClock) {
  std::lock_guard lock(mutex_);
  for (auto it = windows_.begin(); it != windows_.end();) {
    if (now - it->second.start >= kWindow) {
      Report(it->first, it->second.leftOut);
      it = windows_.erase(it);
    } else {
      ++it;
    }
  }
  std::vector<std::string> lines;
  for (const auto& [address, leftOut] : due_) {
    lines.push_back(
        TimeWithMillis(wallClock) + "," + address +
        text::Utf8ToGbk(" ,一分钟内另有" + std::to_string(leftOut) + "条同类记录未写入"));
  }
  due_.clear();
  return lines;
}

}  // namespace orvanta::waiterhub::gateway
