/*
 * Checks the numbers a device sends for an order line before they go into fixed-width T-file
 * fields, and writes a quantity with four decimals. Each parser returns nullopt instead of a value
 * that would not fit, so callers can refuse the line rather than let a value run into a
 * neighbouring field.
 */
#include "waiterhub/commands/order_values.h"

#include <cstdio>

#include "text/gbk_width.h"

namespace orvanta::waiterhub::commands {

std::optional<text::Currency> ParseQuantity(std::string_view text) {
  // A parsed value is refused unless it is above zero, at most kMaxLineQuantity, and its shortest
  // text fits 5 bytes. For example, "1234.5" is within the limit but its text has 6 bytes, so it
  // is refused, while "12.5" passes.
  const std::optional<text::Currency> value = text::Currency::Parse(text);
  if (!value || *value <= text::Currency() ||
      *value > text::Currency::FromWhole(kMaxLineQuantity) || value->ToString().size() > 5) {
    return std::nullopt;
  }
  return value;
}

std::optional<text::Currency> ParseAmount(std::string_view text, int width) {
  const std::optional<text::Currency> value = text::Currency::Parse(text);
  // Zero is allowed here, unlike a quantity; only negatives and texts longer than `width` are
  // refused.
  if (!value || *value < text::Currency() ||
      value->ToString().size() > static_cast<std::size_t>(width)) {
    return std::nullopt;
  }
  return value;
}

std::optional<long long> ParseOrderNumber(std::string_view text) {
  const std::string_view digits = text::Trim(text);
  // Blank or all-space text counts as no order number (0), which is different from nullopt.
  if (digits.empty()) return 0;
  // At most 9 digits, so the value stays below a billion and cannot overflow the accumulator.
  if (digits.size() > 9) return std::nullopt;
  long long number = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    number = number * 10 + (c - '0');
  }
  // An all-zero number such as "000" adds up to 0 and is refused, so 0 can only mean "no number".
  if (number < 1) return std::nullopt;
  return number;
}

std::string FourDecimals(text::Currency value) {
  const std::int64_t units = value.Units();
  // The sign is written separately from the magnitude. Otherwise a value between -1 and 0 would
  // have a whole part of 0 under integer division and lose its minus sign.
  const std::int64_t magnitude = units < 0 ? -units : units;
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "%s%lld.%04lld", units < 0 ? "-" : "",
                static_cast<long long>(magnitude / text::Currency::kScale),
                static_cast<long long>(magnitude % text::Currency::kScale));
  return buffer;
}

}  // namespace orvanta::waiterhub::commands
