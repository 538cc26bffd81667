/*
 * Start launches one thread running Run, which ticks and then waits on wake_ until just after the
 * next whole second. Stop sets stopping_ under the mutex, notifies and joins, so it and the
 * destructor wait for a tick under way.
 */
#include "backupkeeper/service/service_runner.h"

#include <algorithm>
#include <utility>

namespace orvanta::backupkeeper::service {

std::chrono::milliseconds UntilNextSecond(const platform::LocalTime& now) {
  constexpr int kPastTheSecond = 20;
  const int millisecond = std::clamp(now.millisecond, 0, 999);
  // At 400 ms the wait is 620 ms, landing 20 ms past the next second. The clamp keeps the wait
  // between 21 and 1020 ms.
  return std::chrono::milliseconds(1000 - millisecond + kPastTheSecond);
}

ServiceRunner::ServiceRunner(BackupService& service, platform::Clock clock)
    : service_(service), clock_(std::move(clock)) {}

ServiceRunner::~ServiceRunner() { Stop(); }

void ServiceRunner::Start() {
  if (thread_.joinable()) return;
  stopping_ = false;
  thread_ = std::thread([this] { Run(); });
}

void ServiceRunner::Stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void ServiceRunner::Run() {
  for (;;) {
    service_.Tick();
    std::unique_lock lock(mutex_);
    // The predicate is checked before sleeping, so a Stop that came during the tick ends the loop
    // at once.
    if (wake_.wait_for(lock, UntilNextSecond(clock_()), [this] { return stopping_; })) return;
  }
}

}  // namespace orvanta::backupkeeper::service
