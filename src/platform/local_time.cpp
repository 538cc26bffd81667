/*
 * Formats LocalTime fields into fixed-width, zero-padded text with snprintf, and steps a date back
 * one day through the std::chrono calendar types, so month and year boundaries are left to the
 * library.
 */
#include "platform/local_time.h"

#include <chrono>
#include <cstdio>

namespace orvanta::platform {
namespace {

// The fields of a time as `format` lays them out; every format here fits the buffer with room
// to spare for any int.
template <class... Fields>
std::string Printed(const char* format, Fields... fields) {
  char text[80];
  // snprintf stops at the buffer's size, so an unexpectedly wide field gives shortened text
  // instead of writing past the end.
  std::snprintf(text, sizeof text, format, fields...);
  return text;
}

}  // namespace

LocalTime PreviousDay(const LocalTime& t) {
  using namespace std::chrono;
  const year_month_day date{year{t.year}, month{static_cast<unsigned>(t.month)},
                            day{static_cast<unsigned>(t.day)}};
  // Going through sys_days handles the boundaries: the first of a month becomes the last day of
  // the month before, and the first of January becomes the 31st of December of the year before.
  const year_month_day before{sys_days{date} - days{1}};
  // Starting from a copy of t keeps the hour, minute, second and millisecond unchanged.
  LocalTime out = t;
  out.year = static_cast<int>(before.year());
  out.month = static_cast<int>(static_cast<unsigned>(before.month()));
  out.day = static_cast<int>(static_cast<unsigned>(before.day()));
  return out;
}

std::string TimeWithMillis(const LocalTime& t) {
  // %02d and %03d pad short values but do not cut long ones, so the fixed widths hold only while
  // the fields stay in their normal ranges.
  return Printed("%02d:%02d:%02d.%03d", t.hour, t.minute, t.second, t.millisecond);
}

std::string TimeOfDay(const LocalTime& t) {
  return Printed("%02d:%02d:%02d", t.hour, t.minute, t.second);
}

std::string DateTimeText(const LocalTime& t) {
  return Printed("%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute,
                 t.second);
}

std::string DateTimeMinutes(const LocalTime& t) {
  return Printed("%04d-%02d-%02d %02d:%02d", t.year, t.month, t.day, t.hour, t.minute);
}

std::string DateText(const LocalTime& t) {
  return Printed("%04d-%02d-%02d", t.year, t.month, t.day);
}

std::string CompactDate(const LocalTime& t) {
  // With no separators and a four-digit year, these texts sort in date order when compared as
  // strings.
  return Printed("%04d%02d%02d", t.year, t.month, t.day);
}

}  // namespace orvanta::platform
