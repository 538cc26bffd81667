#pragma once
// Wall-clock time as the logs write it, and the clock the log writers take so tests can fix it.
#include <chrono>
#include <functional>
#include <string>

namespace orvanta::waiterhub::gateway {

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
LocalTime LocalNow();
using LocalClock = std::function<LocalTime()>;

// The same time of day one calendar day earlier.
LocalTime PreviousDay(const LocalTime& t);

std::string TimeWithMillis(const LocalTime& t);   // "hh:nn:ss.zzz"
std::string TimeOfDay(const LocalTime& t);        // "hh:nn:ss"
std::string DateTimeText(const LocalTime& t);     // "yyyy-mm-dd hh:nn:ss"
std::string DateTimeMinutes(const LocalTime& t);  // "yyyy-mm-dd hh:nn"
std::string CompactDate(const LocalTime& t);      // "yyyymmdd"

}  // namespace orvanta::waiterhub::gateway
