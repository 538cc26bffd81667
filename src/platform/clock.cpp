/*
 * Converts between system_clock instants and broken-down local fields through localtime_r, and
 * builds the Clock callables that hand those fields to components; DayOf turns the date fields
 * back into a day count that date arithmetic can use.
 */
#include "platform/clock.h"

#include <ctime>

namespace orvanta::platform {

LocalTime LocalTimeOf(std::chrono::system_clock::time_point when) {
  using namespace std::chrono;
  const std::time_t seconds = system_clock::to_time_t(when);
  std::tm local{};
  localtime_r(&seconds, &local);
  LocalTime t;
  t.year = local.tm_year + 1900;
  t.month = local.tm_mon + 1;
  t.day = local.tm_mday;
  t.hour = local.tm_hour;
  t.minute = local.tm_min;
  t.second = local.tm_sec;
  // The part past the whole second is measured from the second that to_time_t kept; should that
  // remainder come out negative, for example -250 ms, adding 1000 turns it into 750.
  const auto sinceSecond = when - system_clock::from_time_t(seconds);
  t.millisecond = static_cast<int>(duration_cast<milliseconds>(sinceSecond).count() % 1000);
  if (t.millisecond < 0) t.millisecond += 1000;
  return t;
}

LocalTime LocalNow() { return LocalTimeOf(std::chrono::system_clock::now()); }

Clock FixedClock(LocalTime at) {
  // The lambda holds its own copy of `at`, so the clock keeps reading that time after the caller's
  // value is gone.
  return [at] { return at; };
}

std::chrono::sys_days DayOf(const LocalTime& t) {
  using namespace std::chrono;
  return sys_days{year{t.year} / month{static_cast<unsigned>(t.month)} /
                  day{static_cast<unsigned>(t.day)}};
}

}  // namespace orvanta::platform
