#pragma once
// Runs a BackupService's tick once a second on a thread of its own, shortly after each whole
// second of the clock, so that a backup that takes its time never holds up the window.
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "backupkeeper/service/backup_service.h"
#include "platform/clock.h"

namespace orvanta::backupkeeper::service {

class ServiceRunner {
 public:
  ServiceRunner(BackupService& service, platform::Clock clock);
  ~ServiceRunner();
  ServiceRunner(const ServiceRunner&) = delete;
  ServiceRunner& operator=(const ServiceRunner&) = delete;

  void Start();
  // Asks the thread to stop and waits for it (a backup under way finishes first).
  void Stop();

 private:
  void Run();

  BackupService& service_;
  platform::Clock clock_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::thread thread_;
};

// The time to wait from a clock reading to just after its next whole second.
std::chrono::milliseconds UntilNextSecond(const platform::LocalTime& now);

}  // namespace orvanta::backupkeeper::service
