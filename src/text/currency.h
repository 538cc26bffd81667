#pragma once
// Money: a signed 64-bit count of 1/10000 units, written as its shortest decimal text.
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orvanta::text {

class Currency {
 public:
  static constexpr std::int64_t kScale = 10000;

  constexpr Currency() = default;
  static constexpr Currency FromUnits(std::int64_t units) { return Currency(units); }
  static constexpr Currency FromWhole(std::int64_t whole) { return Currency(whole * kScale); }
  // Rounds half away from zero to four decimals.
  static Currency FromDouble(double value);

  // A plain decimal: optional sign, digits, optional "." and digits; blanks around it are allowed.
  // More than four decimals are rounded. Empty, malformed or out-of-range text gives nullopt.
  static std::optional<Currency> Parse(std::string_view text);
  static Currency ParseOr(std::string_view text, Currency fallback) {
    return Parse(text).value_or(fallback);
  }

  constexpr std::int64_t Units() const { return units_; }
  double ToDouble() const { return static_cast<double>(units_) / kScale; }
  // Shortest text: "12", "12.5", "-0.05"; no grouping, "." as separator.
  std::string ToString() const;

  constexpr Currency operator-() const { return Currency(-units_); }
  constexpr Currency operator+(Currency o) const { return Currency(units_ + o.units_); }
  constexpr Currency operator-(Currency o) const { return Currency(units_ - o.units_); }
  Currency& operator+=(Currency o) {
    units_ += o.units_;
    return *this;
  }
  Currency& operator-=(Currency o) {
    units_ -= o.units_;
    return *this;
  }
  constexpr auto operator<=>(const Currency&) const = default;

 private:
  constexpr explicit Currency(std::int64_t units) : units_(units) {}
  std::int64_t units_ = 0;
};

}  // namespace orvanta::text
