#pragma once
// Wall-clock time as the logs, answers and file names write it (the time itself and the clock:
// platform/clock.h).
#include <string>

#include "platform/clock.h"

namespace orvanta::platform {

// The same time of day one calendar day earlier.
LocalTime PreviousDay(const LocalTime& t);

std::string TimeWithMillis(const LocalTime& t);   // "hh:nn:ss.zzz"
std::string TimeOfDay(const LocalTime& t);        // "hh:nn:ss"
std::string DateTimeText(const LocalTime& t);     // "yyyy-mm-dd hh:nn:ss"
std::string DateTimeMinutes(const LocalTime& t);  // "yyyy-mm-dd hh:nn"
std::string DateText(const LocalTime& t);         // "yyyy-mm-dd"
std::string CompactDate(const LocalTime& t);      // "yyyymmdd"

}  // namespace orvanta::platform
