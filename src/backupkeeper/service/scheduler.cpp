/*
 * Due takes each plan's latest occurrence at or before now and runs it when that moment lies after
 * since and not after current. since is the later of the previous check and one day back, so a
 * late check catches up at most a day. ranOn_ stops a plan from running twice on the same day, and
 * previous_ only moves forward.
 */
#include "backupkeeper/service/scheduler.h"

#include <algorithm>
#include <set>

namespace orvanta::backupkeeper::service {

std::chrono::sys_seconds SecondsOf(const platform::LocalTime& t) {
  return std::chrono::sys_seconds(platform::DayOf(t)) + std::chrono::hours(t.hour) +
         std::chrono::minutes(t.minute) + std::chrono::seconds(t.second);
}

Scheduler::Scheduler(const platform::LocalTime& start)
    : previous_(SecondsOf(start) - std::chrono::seconds(1)) {}

std::vector<plans::BackupPlan> Scheduler::Due(const std::vector<plans::BackupPlan>& plans,
                                              const platform::LocalTime& now) {
  using namespace std::chrono;
  const sys_seconds current = SecondsOf(now);
  // A clock set back: nothing is due until it passes the previous check again, and the days
  // already run keep a plan from running twice.
  const sys_seconds since = std::max(previous_, current - days(1));
  std::vector<plans::BackupPlan> due;
  std::set<std::string> names;
  const sys_days today = platform::DayOf(now);
  for (const plans::BackupPlan& plan : plans) {
    names.insert(plan.name);
    const seconds timeOfDay(plan.time.Seconds());
    sys_days day = today;
    // Uses today if the plan's time has come, otherwise yesterday. At 00:00:30, a plan at 23:59:50
    // falls on yesterday and runs if the previous check was before that moment.
    if (sys_seconds(day) + timeOfDay > current) day -= days(1);
    const sys_seconds occurrence = sys_seconds(day) + timeOfDay;
    if (occurrence <= since || occurrence > current) continue;
    auto ran = ranOn_.find(plan.name);
    // Catches an occurrence that passes again after the clock was set back.
    if (ran != ranOn_.end() && ran->second >= day) continue;
    ranOn_[plan.name] = day;
    due.push_back(plan);
  }
  // Names no longer listed are forgotten, so a plan deleted and re-created under the same name can
  // run again that day.
  std::erase_if(ranOn_, [&](const auto& entry) { return !names.contains(entry.first); });
  if (current > previous_) previous_ = current;
  return due;
}

}  // namespace orvanta::backupkeeper::service
