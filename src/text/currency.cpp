/*
 * Turns money text and doubles into whole counts of 1/10000, and turns those counts back into
 * text. Parse and ToString do this without floating point.
 */
#include "text/currency.h"

#include <cmath>
#include <limits>

#include "text/gbk_width.h"

namespace orvanta::text {

Currency Currency::FromDouble(double value) {
  return Currency(static_cast<std::int64_t>(std::llround(value * kScale)));
}

std::optional<Currency> Currency::Parse(std::string_view text) {
  std::string_view t = Trim(text);
  bool negative = false;
  if (!t.empty() && (t.front() == '-' || t.front() == '+')) {
    negative = t.front() == '-';
    t.remove_prefix(1);
  }
  if (t.empty()) return std::nullopt;
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  std::int64_t whole = 0;
  std::size_t i = 0;
  int digits = 0;
  for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i, ++digits) {
    // Refuses further digits once whole × 10000 plus a fraction could overflow int64.
    if (whole > (kMax / kScale - 9) / 10) return std::nullopt;
    whole = whole * 10 + (t[i] - '0');
  }
  std::int64_t fraction = 0;
  int fractionDigits = 0;
  bool roundUp = false;
  if (i < t.size() && t[i] == '.') {
    ++i;
    for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i, ++digits) {
      // Four decimals are kept. The fifth decides only the rounding, and any later ones are read
      // but ignored. For example, "12.34565" gives 120000 + 3456 + 1 = 123457 units.
      if (fractionDigits < 4) {
        fraction = fraction * 10 + (t[i] - '0');
        ++fractionDigits;
      } else if (fractionDigits == 4) {
        roundUp = t[i] >= '5';
        ++fractionDigits;
      }
    }
  }
  if (digits == 0 || i != t.size()) return std::nullopt;
  for (int k = std::min(fractionDigits, 4); k < 4; ++k) fraction *= 10;
  std::int64_t units = whole * kScale + fraction + (roundUp ? 1 : 0);
  // The round-up is added to the magnitude before the sign is applied, so "-0.00005" becomes -1,
  // which is half away from zero.
  return Currency(negative ? -units : units);
}

std::string Currency::ToString() const {
  // The value is negated in unsigned arithmetic so the most negative value also has a magnitude.
  // For -500 units, the whole part is 0 and the fraction "500" is padded to "0500", then its
  // trailing zeros are cut, giving "-0.05".
  std::uint64_t magnitude =
      units_ < 0 ? 0 - static_cast<std::uint64_t>(units_) : static_cast<std::uint64_t>(units_);
  std::string out = units_ < 0 ? "-" : "";
  out += std::to_string(magnitude / kScale);
  std::uint64_t fraction = magnitude % kScale;
  if (fraction != 0) {
    std::string digits = std::to_string(fraction);
    digits.insert(0, 4 - digits.size(), '0');
    while (digits.back() == '0') digits.pop_back();
    out += '.';
    out += digits;
  }
  return out;
}

}  // namespace orvanta::text
