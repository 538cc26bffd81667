#pragma once
// Which plans are due, checked once a second against the program's clock. A plan is due when its
// time of day passed since the previous check (at start-up: since the start itself), and runs at
// most once a day: a check that came late (a busy or suspended machine, a server that was
// unreachable) still runs every plan that fell due since the check before it, as long as that
// was within the last day. Two plans at the same time both run, in list order.
#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "backupkeeper/plans/backup_plan.h"
#include "platform/clock.h"

namespace orvanta::backupkeeper::service {

class Scheduler {
 public:
  // Starts with the previous check just before `start`, so a plan at the start's second runs.
  explicit Scheduler(const platform::LocalTime& start);

  // The plans due at `now`, in the order given; the previous check becomes `now`.
  std::vector<plans::BackupPlan> Due(const std::vector<plans::BackupPlan>& plans,
                                     const platform::LocalTime& now);

 private:
  std::chrono::sys_seconds previous_;
  // Per plan name: the day of the last occurrence that ran.
  std::map<std::string, std::chrono::sys_days> ranOn_;
};

// The local time as seconds on a calendar without time zones.
std::chrono::sys_seconds SecondsOf(const platform::LocalTime& t);

}  // namespace orvanta::backupkeeper::service
