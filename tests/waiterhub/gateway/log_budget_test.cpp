/*
 * Checks LogBudget, which lets each peer address write a fixed number of log lines per minute and
 * reports the lines it held back as one summary line per address once that minute is over. Allow
 * counts each line against its address's current minute. Summaries, given a later time and a clock
 * reading for the stamp, returns the ended minutes' counts once and then clears them.
 */
#include "waiterhub/gateway/log_budget.h"

#include <gtest/gtest.h>

#include "support/gbk.h"

namespace orvanta::waiterhub::gateway {
namespace {

using namespace std::chrono_literals;
using orvanta::testing::G;
using Time = std::chrono::steady_clock::time_point;

// A fixed instant that every test time is offset from, so minutes end at t0 + 60s, t0 + 120s and
// so on.
const Time t0 = Time{} + 1000s;

platform::LocalTime Noon() {
  platform::LocalTime t;
  t.hour = 12;
  t.minute = 30;
  t.second = 5;
  t.millisecond = 7;
  return t;
}

// Calls Allow lines times at one instant and counts the yes answers: 1000 calls under a budget of
// 3 give 3.
int Allowed(LogBudget& budget, const std::string& address, int lines, Time when) {
  int allowed = 0;
  for (int i = 0; i < lines; ++i) allowed += budget.Allow(address, when) ? 1 : 0;
  return allowed;
}

TEST(LogBudget, WritesTheFirstLinesOfAMinuteAndSummarisesTheRestPerAddress) {
  LogBudget budget(3);
  EXPECT_EQ(Allowed(budget, "10.0.0.1", 1000, t0), 3);
  EXPECT_EQ(Allowed(budget, "10.0.0.2", 2, t0 + 10s), 2);  // another address has its own count
  EXPECT_TRUE(budget.Summaries(t0 + 59s, Noon()).empty());

  // 1000 lines with 3 allowed leave 997 held back; the stamp at the front comes from Noon(), not
  // from the steady-clock time.
  const std::vector<std::string> lines = budget.Summaries(t0 + 60s, Noon());
  EXPECT_EQ(lines, std::vector<std::string>{"12:30:05.007,10.0.0.1" +
                                            G(" ,一分钟内另有997条同类记录未写入")});
  // Reported once; the next minute starts afresh.
  EXPECT_TRUE(budget.Summaries(t0 + 120s, Noon()).empty());
  EXPECT_EQ(Allowed(budget, "10.0.0.1", 5, t0 + 121s), 3);
}

TEST(LogBudget, AMinuteOverAtTheNextLineIsReportedAtTheNextSummary) {
  LogBudget budget(1);
  EXPECT_EQ(Allowed(budget, "10.0.0.1", 4, t0), 1);
  // The line at t0 + 61s closes the first minute, whose 3 held lines wait for the next summary;
  // the new minute allows 1 of its 2 and holds back 1.
  EXPECT_EQ(Allowed(budget, "10.0.0.1", 2, t0 + 61s), 1);  // a new minute
  const std::vector<std::string> lines = budget.Summaries(t0 + 62s, Noon());
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find(G("另有3条")), std::string::npos);
  const std::vector<std::string> later = budget.Summaries(t0 + 121s, Noon());
  ASSERT_EQ(later.size(), 1u);
  EXPECT_NE(later[0].find(G("另有1条")), std::string::npos);
}

TEST(LogBudget, AddressesPastTheCountedOnesShareOneCount) {
  // The second argument limits how many addresses get their own count: .3 and .4 share one count
  // shown as "*", so their 4 lines under a budget of 2 let 2 through and summarise 2.
  LogBudget budget(2, 2);
  EXPECT_TRUE(budget.Allow("10.0.0.1", t0));
  EXPECT_TRUE(budget.Allow("10.0.0.2", t0));
  EXPECT_EQ(Allowed(budget, "10.0.0.3", 1, t0) + Allowed(budget, "10.0.0.4", 3, t0), 2);
  const std::vector<std::string> lines = budget.Summaries(t0 + 60s, Noon());
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find(",*" + G(" ,一分钟内另有2条")), std::string::npos) << lines[0];
}

}  // namespace
}  // namespace orvanta::waiterhub::gateway
