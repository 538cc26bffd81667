#include "sql_value.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <cstdio>

#include "sql_error.h"
#include "text/codec.h"
#include "text/gbk_width.h"
#include "text/utf8.h"

namespace dbserver_sim {
namespace {

using namespace std::chrono;

// The day every DateTime counts from; DateTimeOf and LocalTimeOf both measure days against it.
const sys_days kEpoch = sys_days(year(1900) / January / 1);

struct NamedType {
  std::string_view name;
  TypeKind kind;
};
// Declared names in lower case. TypeName and TypeFromName both scan this list, so a kind left out
// would print as "?" and could not be declared.
constexpr std::array<NamedType, 10> kTypeNames{{{"tinyint", TypeKind::kTinyInt},
                                                {"smallint", TypeKind::kSmallInt},
                                                {"int", TypeKind::kInt},
                                                {"bigint", TypeKind::kBigInt},
                                                {"bit", TypeKind::kBit},
                                                {"char", TypeKind::kChar},
                                                {"varchar", TypeKind::kVarChar},
                                                {"nchar", TypeKind::kNChar},
                                                {"nvarchar", TypeKind::kNVarChar},
                                                {"datetime", TypeKind::kDateTime}}};

// Reads exactly `digits` characters as one number and moves `at` past them. It fails without
// moving `at` when fewer characters remain or when the span is not wholly one number.
bool ReadNumber(std::string_view text, std::size_t& at, std::size_t digits, int& out) {
  if (at + digits > text.size()) return false;
  const auto [end, ec] = std::from_chars(text.data() + at, text.data() + at + digits, out);
  if (ec != std::errc() || end != text.data() + at + digits) return false;
  at += digits;
  return true;
}

// Consumes `c` only when it is the next character. Otherwise `at` stays put, so callers can also
// use it to test for an optional separator.
bool Expect(std::string_view text, std::size_t& at, char c) {
  if (at >= text.size() || text[at] != c) return false;
  ++at;
  return true;
}

// Surrounding blanks and one leading '+' are dropped. Anything else that is not wholly one decimal
// integer gives nullopt: empty text, "12a", "1.5", or a value past the int64 range, which
// from_chars reports as an error.
std::optional<std::int64_t> ParseWhole(std::string_view text) {
  text = orvanta::text::Trim(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  std::int64_t n = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return n;
}

// Inclusive bounds. Bigint and every non-whole kind get the full int64 range, so only tinyint,
// smallint, int and bit can overflow in ConvertTo.
std::pair<std::int64_t, std::int64_t> WholeRange(TypeKind kind) {
  switch (kind) {
    case TypeKind::kTinyInt:
      return {0, 255};
    case TypeKind::kSmallInt:
      return {-32768, 32767};
    case TypeKind::kInt:
      return {-2147483648LL, 2147483647LL};
    case TypeKind::kBit:
      return {0, 1};
    default:
      return {INT64_MIN, INT64_MAX};
  }
}

// For char and varchar the length is the byte count after conversion to GBK; for the other kinds
// it is the count of UTF-8 lead bytes, that is, characters. For example, "ab中" measures 4 as
// varchar and 3 as nvarchar.
std::size_t StoredLength(std::string_view text, TypeKind kind) {
  if (kind == TypeKind::kChar || kind == TypeKind::kVarChar) {
    return orvanta::text::Utf8ToGbk(text).size();
  }
  return static_cast<std::size_t>(std::count_if(
      text.begin(), text.end(), [](char c) { return !orvanta::text::IsUtf8Continuation(c); }));
}

// Drops trailing blanks and lowers ASCII letters, so 'Abc  ' and 'abc' compare equal while leading
// blanks still count.
std::string ForCompare(std::string_view text) {
  return orvanta::text::ToLowerAscii(orvanta::text::TrimRight(text));
}

}  // namespace

bool SqlType::IsText() const {
  return kind == TypeKind::kChar || kind == TypeKind::kVarChar || kind == TypeKind::kNChar ||
         kind == TypeKind::kNVarChar;
}

// Bit counts as whole, so ConvertTo's whole-number branch also handles bit.
bool SqlType::IsWhole() const {
  return kind == TypeKind::kTinyInt || kind == TypeKind::kSmallInt || kind == TypeKind::kInt ||
         kind == TypeKind::kBigInt || kind == TypeKind::kBit;
}

// The length is appended only for text kinds: {kVarChar, 30} gives "varchar(30)" and {kInt, 0}
// gives "int".
std::string TypeName(const SqlType& type) {
  for (const NamedType& n : kTypeNames) {
    if (n.kind != type.kind) continue;
    std::string name(n.name);
    if (type.IsText()) name += "(" + std::to_string(type.length) + ")";
    return name;
  }
  return "?";
}

// The name matches in any case. Length is checked only for text kinds: it must be 1..4000 for
// nchar and nvarchar and 1..8000 for char and varchar, or the result is nullopt. Other kinds
// ignore it and keep 0.
std::optional<SqlType> TypeFromName(std::string_view name, int length) {
  const std::string lower = orvanta::text::ToLowerAscii(name);
  for (const NamedType& n : kTypeNames) {
    if (n.name != lower) continue;
    SqlType type{n.kind, 0};
    if (type.IsText()) {
      const int most =
          type.kind == TypeKind::kNChar || type.kind == TypeKind::kNVarChar ? 4000 : 8000;
      if (length < 1 || length > most) return std::nullopt;
      type.length = length;
    }
    return type;
  }
  return std::nullopt;
}

// The day offset from kEpoch times a day's milliseconds, plus the time of day. One day, one second
// and 500 ms after the epoch gives 86,401,500, and dates before 1900 give negative counts.
DateTime DateTimeOf(const orvanta::platform::LocalTime& t) {
  const sys_days day = sys_days(year(t.year) / month(static_cast<unsigned>(t.month)) /
                                std::chrono::day(static_cast<unsigned>(t.day)));
  const std::int64_t days = (day - kEpoch).count();
  return {days * kMillisPerDay + ((t.hour * 60LL + t.minute) * 60 + t.second) * 1000 +
          t.millisecond};
}

orvanta::platform::LocalTime LocalTimeOf(DateTime t) {
  // C++ division truncates toward zero, so a negative count leaves a negative remainder. That
  // remainder is moved into the day and the day moved back one: -1 becomes day -1 at 86,399,999
  // ms, which is 23:59:59.999 on the last day of 1899.
  std::int64_t days = t.millis / kMillisPerDay;
  std::int64_t ms = t.millis % kMillisPerDay;
  if (ms < 0) {
    ms += kMillisPerDay;
    --days;
  }
  const year_month_day ymd(kEpoch + std::chrono::days(days));
  orvanta::platform::LocalTime out;
  out.year = static_cast<int>(ymd.year());
  out.month = static_cast<int>(static_cast<unsigned>(ymd.month()));
  out.day = static_cast<int>(static_cast<unsigned>(ymd.day()));
  out.hour = static_cast<int>(ms / 3'600'000);
  out.minute = static_cast<int>(ms / 60'000 % 60);
  out.second = static_cast<int>(ms / 1000 % 60);
  out.millisecond = static_cast<int>(ms % 1000);
  return out;
}

std::optional<DateTime> ParseDateTime(std::string_view text) {
  text = orvanta::text::Trim(text);
  orvanta::platform::LocalTime t;
  t.year = 1900;
  std::size_t at = 0;
  // A colon as the third character marks a time alone. Such text skips the date fields, and the
  // range check below lets it through on the clock fields only.
  const bool timeOnly = text.size() >= 3 && text[2] == ':';
  if (!timeOnly) {
    // Year takes four digits, month and day two each. Dashes must be both present or both absent:
    // "2026-01-05" and "20260105" are read, "2026-0105" is not. After a date only a blank or 'T'
    // may lead into a time.
    if (!ReadNumber(text, at, 4, t.year)) return std::nullopt;
    const bool dashed = Expect(text, at, '-');
    if (!ReadNumber(text, at, 2, t.month)) return std::nullopt;
    if (dashed && !Expect(text, at, '-')) return std::nullopt;
    if (!ReadNumber(text, at, 2, t.day)) return std::nullopt;
    if (at < text.size() && !Expect(text, at, ' ') && !Expect(text, at, 'T')) return std::nullopt;
  }
  // A time needs at least hh:mm; seconds are read only after a second colon.
  if (at < text.size()) {
    if (!ReadNumber(text, at, 2, t.hour) || !Expect(text, at, ':') ||
        !ReadNumber(text, at, 2, t.minute)) {
      return std::nullopt;
    }
    if (Expect(text, at, ':') && !ReadNumber(text, at, 2, t.second)) return std::nullopt;
    if (Expect(text, at, '.')) {
      // Up to three fraction digits are read and scaled to milliseconds, so ".5" gives 500 and
      // ".05" gives 50. Further digits are skipped without rounding, so ".9999" gives 999.
      const std::size_t digits = std::min<std::size_t>(3, text.size() - at);
      if (digits == 0 || !ReadNumber(text, at, digits, t.millisecond)) return std::nullopt;
      for (std::size_t i = digits; i < 3; ++i) t.millisecond *= 10;
      while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
    }
  }
  // Any leftover character, such as a trailing "Z", makes the whole text unreadable.
  if (at != text.size()) return std::nullopt;
  const year_month_day ymd(year(t.year), month(static_cast<unsigned>(t.month)),
                           std::chrono::day(static_cast<unsigned>(t.day)));
  // Refuses impossible days such as February 30, years before 1753 and out-of-range clock fields.
  // A time alone escapes the date rules but never the clock limits.
  if (!ymd.ok() || t.year < 1753 || t.hour > 23 || t.minute > 59 || t.second > 59) {
    if (!(timeOnly && t.year == 1900) || t.hour > 23 || t.minute > 59 || t.second > 59) {
      return std::nullopt;
    }
  }
  return DateTimeOf(t);
}

// Styles that share a case (8/108, 20/120, 21/121, 0/100) produce identical text. Any style not
// listed gives nullopt.
std::optional<std::string> FormatDateTime(DateTime value, int style) {
  const orvanta::platform::LocalTime t = LocalTimeOf(value);
  char buf[48];
  switch (style) {
    case 8:
    case 108:
      std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", t.hour, t.minute, t.second);
      break;
    case 20:
    case 120:
      std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day,
                    t.hour, t.minute, t.second);
      break;
    case 21:
    case 121:
      std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d.%03d", t.year, t.month, t.day,
                    t.hour, t.minute, t.second, t.millisecond);
      break;
    case 23:
      std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", t.year, t.month, t.day);
      break;
    case 112:
      std::snprintf(buf, sizeof buf, "%04d%02d%02d", t.year, t.month, t.day);
      break;
    case 114:
      std::snprintf(buf, sizeof buf, "%02d:%02d:%02d:%03d", t.hour, t.minute, t.second,
                    t.millisecond);
      break;
    case 0:
    case 100: {
      static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
      // Midnight and noon both print as 12. %2d pads the day and hour with a blank, so 8 PM shows
      // as " 8:..PM".
      const int hour12 = t.hour % 12 == 0 ? 12 : t.hour % 12;
      std::snprintf(buf, sizeof buf, "%s %2d %04d %2d:%02d%s", kMonths[t.month - 1], t.day, t.year,
                    hour12, t.minute, t.hour < 12 ? "AM" : "PM");
      break;
    }
    default:
      return std::nullopt;
  }
  return std::string(buf);
}

Value ConvertTo(const Value& value, const SqlType& type, bool truncate) {
  // NULL passes through unchanged whatever the target type.
  if (IsNull(value)) return value;
  if (type.IsText()) {
    std::string text;
    // A number becomes its decimal digits and a date takes style 0 before the length rules apply.
    if (const auto* n = std::get_if<std::int64_t>(&value)) text = std::to_string(*n);
    if (const auto* s = std::get_if<std::string>(&value)) text = *s;
    if (const auto* d = std::get_if<DateTime>(&value)) text = *FormatDateTime(*d, 0);
    // varchar and char count the bytes of the server's code page (GBK), nvarchar and nchar
    // characters; blanks beyond the length are dropped, as the server does.
    if (StoredLength(text, type.kind) > static_cast<std::size_t>(type.length)) {
      // `keep` starts from a UTF-8 prefix sized by the declared length. It then shrinks one
      // character at a time until its stored length fits, which matters for varchar, where
      // double-byte characters count 2. For example, "a中文" in varchar(3) is cut to "a中".
      std::size_t keep = orvanta::text::Utf8PrefixSize(text, static_cast<std::size_t>(type.length));
      while (keep > 0 && StoredLength(std::string_view(text).substr(0, keep), type.kind) >
                             static_cast<std::size_t>(type.length)) {
        keep = orvanta::text::Utf8CutSize(text, keep - 1);
      }
      // Only non-blank text past the cut is an error. 'ab  ' fits varchar(2) even on INSERT, and
      // its blanks are silently dropped.
      if (!truncate && !orvanta::text::Trim(std::string_view(text).substr(keep)).empty()) {
        throw SqlError(8152, 14, 16, "String or binary data would be truncated.");
      }
      text.resize(keep);
    }
    // Fixed-length kinds are padded with blanks up to the declared length in their own unit.
    // char(5) holding "ab" becomes "ab   ", and char(4) holding "中" gets two blanks.
    if (type.kind == TypeKind::kChar || type.kind == TypeKind::kNChar) {
      text.append(static_cast<std::size_t>(type.length) - StoredLength(text, type.kind), ' ');
    }
    return text;
  }
  if (type.IsWhole()) {
    std::int64_t n = 0;
    if (const auto* i = std::get_if<std::int64_t>(&value)) n = *i;
    // Text must read as an integer under ParseWhole's rules, so '1.5' raises 245 instead of
    // rounding.
    if (const auto* s = std::get_if<std::string>(&value)) {
      const std::optional<std::int64_t> parsed = ParseWhole(*s);
      if (!parsed) {
        throw SqlError(245, 1, 16,
                       "Conversion failed when converting the varchar value '" + *s +
                           "' to data type " + TypeName(type) + ".");
      }
      n = *parsed;
    }
    if (std::holds_alternative<DateTime>(value)) {
      throw SqlError(
          529, 2, 16,
          "Explicit conversion from data type datetime to " + TypeName(type) + " is not allowed.");
    }
    // Any nonzero value, negatives included, becomes 1 before the range check, so bit never
    // overflows.
    if (type.kind == TypeKind::kBit) return static_cast<std::int64_t>(n != 0);
    // Out-of-range values are refused rather than wrapped: 300 into tinyint raises 220 with "value
    // = 300".
    const auto [low, high] = WholeRange(type.kind);
    if (n < low || n > high) {
      throw SqlError(220, 1, 16,
                     "Arithmetic overflow error for data type " + TypeName(type) +
                         ", value = " + std::to_string(n) + ".");
    }
    return n;
  }
  // datetime
  if (const auto* d = std::get_if<DateTime>(&value)) return *d;
  if (const auto* s = std::get_if<std::string>(&value)) {
    if (const std::optional<DateTime> parsed = ParseDateTime(*s)) return *parsed;
    throw SqlError(241, 1, 16,
                   "Conversion failed when converting date and/or time from character string.");
  }
  // A whole number is a count of days since 1900-01-01.
  return DateTime{std::get<std::int64_t>(value) * kMillisPerDay};
}

// Text against text compares the folded forms. Text against a number or date is first converted to
// that type, raising 245 or 241 when it cannot be. Mixed pairs in the other order recurse with the
// arguments swapped and negate the result. So "10" against 9 gives 1, although '10' sorts before
// '9' as text. A number against a date counts as days. NULL is not handled, and callers must test
// IsNull first.
int Compare(const Value& a, const Value& b) {
  auto order = [](auto x, auto y) { return x < y ? -1 : (y < x ? 1 : 0); };
  if (const auto* sa = std::get_if<std::string>(&a)) {
    if (const auto* sb = std::get_if<std::string>(&b))
      return order(ForCompare(*sa), ForCompare(*sb));
    if (std::holds_alternative<std::int64_t>(b)) {
      return order(std::get<std::int64_t>(ConvertTo(a, {TypeKind::kBigInt, 0}, false)),
                   std::get<std::int64_t>(b));
    }
    return order(std::get<DateTime>(ConvertTo(a, {TypeKind::kDateTime, 0}, false)),
                 std::get<DateTime>(b));
  }
  if (std::holds_alternative<std::string>(b)) return -Compare(b, a);
  if (const auto* na = std::get_if<std::int64_t>(&a)) {
    if (const auto* nb = std::get_if<std::int64_t>(&b)) return order(*na, *nb);
    return order(std::get<DateTime>(ConvertTo(a, {TypeKind::kDateTime, 0}, false)),
                 std::get<DateTime>(b));
  }
  if (std::holds_alternative<std::int64_t>(b)) return -Compare(b, a);
  return order(std::get<DateTime>(a), std::get<DateTime>(b));
}

std::string KeyText(const Value& v) {
  // The leading quote keeps text '5' and number 5 apart as keys ("'5" against "5"). Folding makes
  // 'A ' and 'a' the same key.
  if (const auto* s = std::get_if<std::string>(&v)) return "'" + ForCompare(*s);
  return ValueText(v);
}

// Only ASCII letters are lowered. Other characters match byte for byte, except that '_' consumes
// one whole UTF-8 character.
bool Like(std::string_view text, std::string_view pattern) {
  const std::string t = orvanta::text::ToLowerAscii(text);
  const std::string p = orvanta::text::ToLowerAscii(pattern);
  // Iterative matching with one back-tracking point for the last %.
  std::size_t ti = 0, pi = 0, starP = std::string::npos, starT = 0;
  while (ti < t.size()) {
    if (pi < p.size() && p[pi] == '%') {
      starP = pi++;
      starT = ti;
    } else if (pi < p.size() && (p[pi] == '_' || p[pi] == t[ti])) {
      if (p[pi] == '_') ti += orvanta::text::Utf8CharEnd(t, ti) - ti - 1;
      ++pi;
      ++ti;
    } else if (starP != std::string::npos) {
      pi = starP + 1;
      starT = orvanta::text::Utf8CharEnd(t, starT);
      ti = starT;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == '%') ++pi;
  return pi == p.size();
}

// Text comes back unquoted, and dates print in style 121, for example "1900-01-01 00:00:00.000".
std::string ValueText(const Value& v) {
  if (IsNull(v)) return "NULL";
  if (const auto* n = std::get_if<std::int64_t>(&v)) return std::to_string(*n);
  if (const auto* s = std::get_if<std::string>(&v)) return *s;
  return *FormatDateTime(std::get<DateTime>(v), 121);
}

}  // namespace dbserver_sim
