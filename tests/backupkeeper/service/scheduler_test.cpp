// The scheduler against a fixed clock: which plans are due at each check.
#include "backupkeeper/service/scheduler.h"

#include <gtest/gtest.h>

namespace orvanta::backupkeeper::service {
namespace {

using plans::BackupPlan;
using plans::PlanTime;

// Builds a plan with only the fields the scheduler tests vary. The database and folder defaults
// let most tests name just a time.
BackupPlan Plan(std::string name, PlanTime time, std::string database = "vemarv7_demo",
                std::string folder = "/b/") {
  BackupPlan plan;
  plan.name = std::move(name);
  plan.time = time;
  plan.database = std::move(database);
  plan.folder = std::move(folder);
  return plan;
}

// Every test time falls in one December, so a test passes only the day and the time of day. The
// trailing field is left 0.
platform::LocalTime At(int day, int h, int m, int s) { return {2026, 12, day, h, m, s, 0}; }

// Keeps the order Due returned, so the tests can check list order as well as membership.
std::vector<std::string> Names(const std::vector<BackupPlan>& plans) {
  std::vector<std::string> names;
  for (const auto& p : plans) names.push_back(p.name);
  return names;
}

// Checks every second from `from` to `to` (inclusive) and collects what ran, with the time.
std::vector<std::string> CheckEverySecond(Scheduler& scheduler,
                                          const std::vector<BackupPlan>& plans,
                                          platform::LocalTime from, int seconds) {
  std::vector<std::string> ran;
  // The checks step a time point one second at a time, so the day, month and year roll over on
  // their own.
  auto t = SecondsOf(from);
  // `<=` makes the range inclusive: `seconds` = 2 gives three checks, at from, from+1 and from+2.
  for (int i = 0; i <= seconds; ++i, t += std::chrono::seconds(1)) {
    // Flooring to days splits the date from the time of day, and both parts are turned back into a
    // LocalTime for each check.
    const auto day = std::chrono::floor<std::chrono::days>(t);
    const std::chrono::year_month_day ymd(day);
    const std::chrono::hh_mm_ss hms(t - day);
    const platform::LocalTime now{int(ymd.year()),
                                  int(unsigned(ymd.month())),
                                  int(unsigned(ymd.day())),
                                  int(hms.hours().count()),
                                  int(hms.minutes().count()),
                                  int(hms.seconds().count()),
                                  0};
    for (const auto& p : scheduler.Due(plans, now)) {
      // The entry format is name@day h:m:s without zero padding, e.g. "late@13 23:59:59".
      ran.push_back(p.name + "@" + std::to_string(now.day) + " " + std::to_string(now.hour) + ":" +
                    std::to_string(now.minute) + ":" + std::to_string(now.second));
    }
  }
  return ran;
}

// The checks run from 13 23:59:50 to 15 23:59:50. They reach 23:59:59 on days 13 and 14 but stop
// short of day 15, so exactly two entries prove the plan fires once a day and not again when the
// clock wraps past midnight.
TEST(SchedulerTest, TheLastSecondOfTheDayRunsOnceADay) {
  Scheduler scheduler(At(13, 23, 59, 50));
  const std::vector<BackupPlan> plans = {Plan("late", {23, 59, 59})};
  // Two days of checks, one a second.
  EXPECT_EQ(CheckEverySecond(scheduler, plans, At(13, 23, 59, 50), 2 * 86400),
            (std::vector<std::string>{"late@13 23:59:59", "late@14 23:59:59"}));
}

// Both plans share 02:00:00 and come back in the order of the plan list. The check one second
// later returns nothing, so neither plan fires twice for the same time.
TEST(SchedulerTest, TwoPlansAtTheSameTimeBothRunInListOrder) {
  Scheduler scheduler(At(13, 1, 0, 0));
  const std::vector<BackupPlan> plans = {Plan("a", {2, 0, 0}), Plan("b", {2, 0, 0}, "wanlov5_x")};
  EXPECT_EQ(Names(scheduler.Due(plans, At(13, 2, 0, 0))), (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(scheduler.Due(plans, At(13, 2, 0, 1)).empty());
}

// The first check at 01:59:59 has nothing due. The next check at 02:00:09 covers 02:00:00 and
// 02:00:05, so both plans run even though no check landed on either second. The scheduler covers
// the span since the last check, not just the current second.
TEST(SchedulerTest, ASecondNoCheckFellIntoStillRuns) {
  Scheduler scheduler(At(13, 1, 59, 0));
  const std::vector<BackupPlan> plans = {Plan("a", {2, 0, 0}), Plan("b", {2, 0, 5})};
  EXPECT_TRUE(scheduler.Due(plans, At(13, 1, 59, 59)).empty());
  // A busy machine: the next check comes 10 s later.
  EXPECT_EQ(Names(scheduler.Due(plans, At(13, 2, 0, 9))), (std::vector<std::string>{"a", "b"}));
  // One second after the late check the span is new and empty, so the plans run nothing more.
  EXPECT_TRUE(scheduler.Due(plans, At(13, 2, 0, 10)).empty());
}

// The checks at 23:59:58 and next day 00:00:01 leave 23:59:59 of day 13 and 00:00:00 of day 14 in
// between. Both plans are due, and they come back in list order.
TEST(SchedulerTest, ALateCheckAcrossMidnightRunsTheLastSecondOfTheDay) {
  Scheduler scheduler(At(13, 23, 59, 0));
  const std::vector<BackupPlan> plans = {Plan("late", {23, 59, 59}), Plan("early", {0, 0, 0})};
  EXPECT_TRUE(scheduler.Due(plans, At(13, 23, 59, 58)).empty());
  EXPECT_EQ(Names(scheduler.Due(plans, At(14, 0, 0, 1))),
            (std::vector<std::string>{"late", "early"}));
}

// The scheduler starts at 12:00:00. The 08:00 plan is already past and waits, while the 12:00 plan
// matches the start second and runs, so the start instant counts as covered.
TEST(SchedulerTest, APlanPastAtTheStartWaitsForTomorrow) {
  Scheduler scheduler(At(13, 12, 0, 0));
  const std::vector<BackupPlan> plans = {Plan("morning", {8, 0, 0}), Plan("now", {12, 0, 0})};
  EXPECT_EQ(Names(scheduler.Due(plans, At(13, 12, 0, 0))), (std::vector<std::string>{"now"}));
  EXPECT_TRUE(scheduler.Due(plans, At(13, 12, 0, 1)).empty());
  // On the next day the morning plan runs at 08:00. The noon plan is not due yet at that check.
  EXPECT_EQ(Names(scheduler.Due(plans, At(14, 8, 0, 0))), (std::vector<std::string>{"morning"}));
}

TEST(SchedulerTest, APlanDueWhileTheServerWasDownRunsWhenItIsBack) {
  // The service does not check while it cannot read the plans; the first check after the
  // server came back covers the time it was down.
  Scheduler scheduler(At(13, 1, 0, 0));
  const std::vector<BackupPlan> plans = {Plan("a", {2, 0, 0})};
  EXPECT_TRUE(scheduler.Due(plans, At(13, 1, 0, 1)).empty());
  // The span from 01:00:01 to 03:30:00 holds 02:00:00, so the plan runs once at the first check
  // after the gap.
  EXPECT_EQ(Names(scheduler.Due(plans, At(13, 3, 30, 0))), (std::vector<std::string>{"a"}));
  EXPECT_TRUE(scheduler.Due(plans, At(13, 3, 30, 1)).empty());
}

TEST(SchedulerTest, TwoPlansForOneDatabaseKeepTheirOwnFolders) {
  Scheduler scheduler(At(13, 1, 0, 0));
  const std::vector<BackupPlan> plans = {Plan("a", {2, 0, 0}, "db", "/first/"),
                                         Plan("b", {3, 0, 0}, "db", "/second/")};
  // Each run returns the plan as listed, with its own folder, even when two plans share a
  // database. at(0) throws if nothing was due, so an empty result also fails the test.
  EXPECT_EQ(scheduler.Due(plans, At(13, 2, 0, 0)).at(0).folder, "/first/");
  EXPECT_EQ(scheduler.Due(plans, At(13, 3, 0, 0)).at(0).folder, "/second/");
}

TEST(SchedulerTest, AClockSetBackRunsNothingTwice) {
  Scheduler scheduler(At(13, 1, 59, 0));
  const std::vector<BackupPlan> plans = {Plan("a", {2, 0, 0})};
  // The plan runs at 02:00:00. The clock then goes back to 01:59:00, and checks at 02:00:00 and
  // 02:00:01 return nothing, so times already covered are not run again.
  EXPECT_EQ(scheduler.Due(plans, At(13, 2, 0, 0)).size(), 1u);
  EXPECT_TRUE(scheduler.Due(plans, At(13, 1, 59, 0)).empty());
  EXPECT_TRUE(scheduler.Due(plans, At(13, 2, 0, 0)).empty());
  EXPECT_TRUE(scheduler.Due(plans, At(13, 2, 0, 1)).empty());
}

TEST(SchedulerTest, AMachineAsleepForDaysRunsEachPlanOnceOnWaking) {
  Scheduler scheduler(At(10, 1, 0, 0));
  const std::vector<BackupPlan> plans = {Plan("a", {2, 0, 0})};
  // The span from day 10 01:00 to day 13 01:00 holds three 02:00 times, yet the plan comes back
  // once. The check at day 13 02:00 is that day's own run.
  EXPECT_EQ(scheduler.Due(plans, At(13, 1, 0, 0)).size(), 1u);
  EXPECT_EQ(scheduler.Due(plans, At(13, 2, 0, 0)).size(), 1u);
}

}  // namespace
}  // namespace orvanta::backupkeeper::service
