/*
 * Converts system-clock instants to local calendar time and formats it in the fixed-width text
 * forms the logs use. PreviousDay changes only the date fields and leaves the time of day as it
 * was.
 */
#include "waiterhub/gateway/local_time.h"

#include <cstdio>
#include <ctime>

namespace orvanta::waiterhub::gateway {

LocalTime LocalTimeOf(std::chrono::system_clock::time_point when) {
  using namespace std::chrono;
  const std::time_t seconds = system_clock::to_time_t(when);
  std::tm local{};
  // localtime_r writes into the caller's tm, so threads do not share the static buffer that
  // localtime uses.
  localtime_r(&seconds, &local);
  LocalTime t;
  t.year = local.tm_year + 1900;
  t.month = local.tm_mon + 1;
  t.day = local.tm_mday;
  t.hour = local.tm_hour;
  t.minute = local.tm_min;
  t.second = local.tm_sec;
  // to_time_t may round rather than truncate, so the milliseconds come from the difference and are
  // wrapped into 0..999. For example, -250 ms becomes 750.
  const auto sinceSecond = when - system_clock::from_time_t(seconds);
  t.millisecond = static_cast<int>(duration_cast<milliseconds>(sinceSecond).count() % 1000);
  if (t.millisecond < 0) t.millisecond += 1000;
  return t;
}

LocalTime LocalNow() { return LocalTimeOf(std::chrono::system_clock::now()); }

LocalTime PreviousDay(const LocalTime& t) {
  using namespace std::chrono;
  const year_month_day date{year{t.year}, month{static_cast<unsigned>(t.month)},
                            day{static_cast<unsigned>(t.day)}};
  // Going through sys_days crosses month and year borders: the first of a month gives the last day
  // of the month before, including the last day of the previous year.
  const year_month_day before{sys_days{date} - days{1}};
  LocalTime out = t;
  out.year = static_cast<int>(before.year());
  out.month = static_cast<int>(static_cast<unsigned>(before.month()));
  out.day = static_cast<int>(static_cast<unsigned>(before.day()));
  return out;
}

std::string TimeWithMillis(const LocalTime& t) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d.%03d", t.hour, t.minute, t.second,
                t.millisecond);
  return text;
}

std::string TimeOfDay(const LocalTime& t) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", t.hour, t.minute, t.second);
  return text;
}

std::string DateTimeText(const LocalTime& t) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour,
                t.minute, t.second);
  return text;
}

std::string DateTimeMinutes(const LocalTime& t) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d", t.year, t.month, t.day, t.hour,
                t.minute);
  return text;
}

std::string CompactDate(const LocalTime& t) {
  char text[16];
  // Year, month and day are zero-padded to 4, 2 and 2 digits with no separators.
  std::snprintf(text, sizeof text, "%04d%02d%02d", t.year, t.month, t.day);
  return text;
}

}  // namespace orvanta::waiterhub::gateway
