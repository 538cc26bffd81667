#pragma once
// Wall-clock time as the logs write it (the time itself and the clock: platform/clock.h).
#include <string>

#include "platform/local_time.h"

namespace orvanta::waiterhub::gateway {

using platform::LocalNow;
using platform::LocalTime;
using platform::LocalTimeOf;

using platform::CompactDate;
using platform::DateTimeMinutes;
using platform::DateTimeText;
using platform::PreviousDay;
using platform::TimeOfDay;
using platform::TimeWithMillis;

}  // namespace orvanta::waiterhub::gateway
