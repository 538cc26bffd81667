/*
 * Checks the six LocalTime text formatters and PreviousDay against tables; every row goes through
 * every formatter, so one row fixes all outputs for one instant.
 */
#include "platform/local_time.h"

#include <gtest/gtest.h>

namespace orvanta::platform {
namespace {

TEST(LocalTimeTexts, EveryFormatPadsEveryField) {
  struct Case {
    LocalTime t;
    const char* withMillis;
    const char* timeOfDay;
    const char* dateTime;
    const char* minutes;
    const char* date;
    const char* compact;
  };
  // The last row has a three-digit year and all-zero fields, so each field must be zero-padded to
  // its full width: year 987 prints as "0987", millisecond 0 as "000".
  const Case cases[] = {
      {{2026, 3, 7, 9, 5, 4, 7},
       "09:05:04.007",
       "09:05:04",
       "2026-03-07 09:05:04",
       "2026-03-07 09:05",
       "2026-03-07",
       "20260307"},
      {{1999, 12, 31, 23, 59, 59, 999},
       "23:59:59.999",
       "23:59:59",
       "1999-12-31 23:59:59",
       "1999-12-31 23:59",
       "1999-12-31",
       "19991231"},
      {{987, 1, 1, 0, 0, 0, 0},
       "00:00:00.000",
       "00:00:00",
       "0987-01-01 00:00:00",
       "0987-01-01 00:00",
       "0987-01-01",
       "09870101"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TimeWithMillis(c.t), c.withMillis);
    EXPECT_EQ(TimeOfDay(c.t), c.timeOfDay);
    EXPECT_EQ(DateTimeText(c.t), c.dateTime);
    EXPECT_EQ(DateTimeMinutes(c.t), c.minutes);
    EXPECT_EQ(DateText(c.t), c.date);
    EXPECT_EQ(CompactDate(c.t), c.compact);
  }
}

TEST(LocalTimeTexts, PreviousDayCrossesMonthsYearsAndLeapDays) {
  struct Case {
    LocalTime t;
    const char* before;
  };
  // Rows cover a plain day, March 1 of a common year (back to 28 Feb), March 1 of leap year 2024
  // (back to 29 Feb), and New Year's Day (back to 31 Dec of the year before).
  const Case cases[] = {
      {{2026, 3, 7, 9, 5, 4, 7}, "2026-03-06 09:05:04"},
      {{2026, 3, 1, 12, 0, 0, 0}, "2026-02-28 12:00:00"},
      {{2024, 3, 1, 12, 0, 0, 0}, "2024-02-29 12:00:00"},
      {{2026, 1, 1, 0, 0, 1, 0}, "2025-12-31 00:00:01"},
  };
  for (const Case& c : cases) {
    const LocalTime before = PreviousDay(c.t);
    EXPECT_EQ(DateTimeText(before), c.before);
    // DateTimeText omits milliseconds, so they are compared on their own to show PreviousDay keeps
    // them.
    EXPECT_EQ(before.millisecond, c.t.millisecond);
  }
}

}  // namespace
}  // namespace orvanta::platform
