#include "radiohub/notices/line_budget.h"

#include <gtest/gtest.h>

namespace orvanta::radiohub::notices {
namespace {

using namespace std::chrono_literals;

TEST(LineBudget, AFewLinesAnIntervalAndOneCountForTheRest) {
  const LineBudget::Clock::time_point t0{};
  LineBudget budget("notice lines", 2, 10s);
  EXPECT_TRUE(budget.Allow(t0));
  EXPECT_TRUE(budget.Allow(t0 + 1s));
  EXPECT_FALSE(budget.SummaryDue());
  for (int i = 0; i < 5000; ++i) EXPECT_FALSE(budget.Allow(t0 + 2s));
  EXPECT_EQ(budget.SummaryDue(), t0 + 10s);
  EXPECT_FALSE(budget.Summary(t0 + 9s));  // the interval runs
  EXPECT_EQ(budget.Summary(t0 + 10s), "notice lines: 5000 more left out of the log in 10 s");
  EXPECT_FALSE(budget.Summary(t0 + 30s));  // said once
  EXPECT_FALSE(budget.SummaryDue());
  // A new interval: its own lines again; a count left at an interval's end is not lost when the
  // next line comes first.
  EXPECT_TRUE(budget.Allow(t0 + 40s));
  EXPECT_TRUE(budget.Allow(t0 + 40s));
  EXPECT_FALSE(budget.Allow(t0 + 40s));
  EXPECT_TRUE(budget.Allow(t0 + 55s));
  EXPECT_EQ(budget.Summary(t0 + 55s), "notice lines: 1 more left out of the log in 10 s");
}

}  // namespace
}  // namespace orvanta::radiohub::notices
