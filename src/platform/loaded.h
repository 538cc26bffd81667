#pragma once
// "Loaded, or why not": what a loader returns when failing is an outcome the caller reports and
// runs on from (a missing or damaged file, a list the front desk wrote wrongly), rather than an
// exception. Either a value, or the reason text there is none.
//
//   platform::Loaded<ScrambleTable> table = ParseScrambleTable(bytes);
//   if (!table) status(table.Reason());
//
// Loaded<> carries no value: it only says whether the load worked, and why not.
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace orvanta::platform {

template <class T = std::monostate>
class Loaded {
 public:
  // The value loaded (implicit, so a loader can `return value;`).
  Loaded(T value) : value_(std::move(value)) {}  // NOLINT(google-explicit-constructor)
  // Loaded<>: the load worked.
  static Loaded Ok() requires std::is_same_v<T, std::monostate> { return Loaded(std::monostate{}); }
  // Nothing was loaded, and `reason` tells why (it must not be empty).
  static Loaded Failed(std::string reason) {
    Loaded failed;
    failed.reason_ = reason.empty() ? std::string("failed") : std::move(reason);
    return failed;
  }

  explicit operator bool() const { return value_.has_value(); }

  // The value; std::logic_error when nothing was loaded.
  const T& Value() const& { return Checked(); }
  T& Value() & { return const_cast<T&>(Checked()); }
  T Value() && { return std::move(const_cast<T&>(Checked())); }
  T ValueOr(T fallback) const { return value_ ? *value_ : std::move(fallback); }

  // Why nothing was loaded; empty when the value is there.
  const std::string& Reason() const { return reason_; }

 private:
  Loaded() = default;

  const T& Checked() const {
    if (!value_) throw std::logic_error("nothing was loaded: " + reason_);
    return *value_;
  }

  std::optional<T> value_;
  std::string reason_;
};

}  // namespace orvanta::platform
