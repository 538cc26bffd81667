#pragma once
// The wall clock. Everything that reads the time of day is given a Clock instead of asking the
// system, so that one clock runs a whole program and tests fix the time (no test races midnight).
#include <chrono>
#include <functional>

namespace orvanta::platform {

// A local date and time, broken down as logs, answers and file names write it.
struct LocalTime {
  int year = 1970;
  int month = 1;
  int day = 1;
  int hour = 0;
  int minute = 0;
  int second = 0;
  int millisecond = 0;
};

LocalTime LocalTimeOf(std::chrono::system_clock::time_point when);
// The system's local time now.
LocalTime LocalNow();

// Where a component reads the time: LocalNow in the programs, a fixed time in tests.
using Clock = std::function<LocalTime()>;

// A clock that always reads `at`.
Clock FixedClock(LocalTime at);

// The calendar day of `t`.
std::chrono::sys_days DayOf(const LocalTime& t);

}  // namespace orvanta::platform
