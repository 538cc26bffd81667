#pragma once
// The values and column types the stand-in keeps: whole numbers, text and date-times, each
// column typed as SQL Server declares it (int, varchar(30), datetime, ...).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "platform/clock.h"

namespace dbserver_sim {

enum class TypeKind {
  kTinyInt,
  kSmallInt,
  kInt,
  kBigInt,
  kBit,
  kChar,
  kVarChar,
  kNChar,
  kNVarChar,
  kDateTime
};

struct SqlType {
  TypeKind kind = TypeKind::kInt;
  int length = 0;  // characters, for the text types

  bool IsText() const;
  bool IsWhole() const;
  bool operator==(const SqlType&) const = default;
};

// "varchar(30)", "int", ...
std::string TypeName(const SqlType& type);
// The type of a declaration's name and length ("varchar", 30); nullopt for a type not kept here.
std::optional<SqlType> TypeFromName(std::string_view name, int length);

inline constexpr std::int64_t kMillisPerDay = 86'400'000;

// A wall-clock moment as SQL Server's datetime holds it: milliseconds since 1900-01-01 00:00.
struct DateTime {
  std::int64_t millis = 0;
  auto operator<=>(const DateTime&) const = default;
};

DateTime DateTimeOf(const orvanta::platform::LocalTime& t);
orvanta::platform::LocalTime LocalTimeOf(DateTime t);
// "yyyy-mm-dd hh:mm:ss[.fff]", "yyyymmdd[ hh:mm:ss]", "yyyy-mm-ddThh:mm:ss", "hh:mm:ss" (on
// 1900-01-01); nullopt for anything else or an impossible date.
std::optional<DateTime> ParseDateTime(std::string_view text);
// CONVERT's date styles: 108/8 "hh:mm:ss", 120/20 "yyyy-mm-dd hh:mm:ss", 121/21 with ".fff",
// 23 "yyyy-mm-dd", 112 "yyyymmdd", 114 "hh:mm:ss:fff", 0/100 "Dec 13 2026  8:45PM"; nullopt for
// another style.
std::optional<std::string> FormatDateTime(DateTime t, int style);

// NULL, a whole number, text (UTF-8) or a date-time.
using Value = std::variant<std::monostate, std::int64_t, std::string, DateTime>;

inline bool IsNull(const Value& v) { return std::holds_alternative<std::monostate>(v); }

// The value as `type` holds it. Text too long for a column is refused with 8152 when
// `truncate` is false (an INSERT), cut when true (CONVERT); text that is no number or date is
// refused with 245 or 241.
Value ConvertTo(const Value& value, const SqlType& type, bool truncate);

// Orders two non-NULL values as the server compares them: text without regard to case or
// trailing blanks, text against a number or date converted to that first. Throws SqlError when
// they cannot be compared.
int Compare(const Value& a, const Value& b);

// The value as a key column compares it: two values of one column are the same key when their
// key texts are equal (text without regard to case or trailing blanks).
std::string KeyText(const Value& v);

// LIKE with % and _, without regard to case.
bool Like(std::string_view text, std::string_view pattern);

// The value as text, for logs and backups ("NULL" for NULL, dates as style 121).
std::string ValueText(const Value& v);

}  // namespace dbserver_sim
