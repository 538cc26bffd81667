#pragma once
// The numbers of an order line as a device writes them, checked before anything reaches the
// front desk: a T-file field has a fixed width, so a value that does not fit would be cut into
// another number, and the front desk books whatever the field says.
#include <optional>
#include <string>
#include <string_view>

#include "text/currency.h"

namespace orvanta::waiterhub::commands {

// The largest quantity of one line: the quantity field holds 5 bytes.
inline constexpr std::int64_t kMaxLineQuantity = 9999;

// A quantity: a plain decimal above 0 and at most kMaxLineQuantity whose shortest text fits the
// 5-byte field. nullopt for anything else (empty, 0, negative, not a number, too large).
std::optional<text::Currency> ParseQuantity(std::string_view text);

// A price or charge: a plain decimal of at least 0 whose shortest text fits `width` bytes.
std::optional<text::Currency> ParseAmount(std::string_view text, int width);

// An order number: empty text is none (0); otherwise 1 to 9 decimal digits with a value of at
// least 1. nullopt for anything else.
std::optional<long long> ParseOrderNumber(std::string_view text);

// The quantity written with four decimals ("1.5" -> "1.5000").
std::string FourDecimals(text::Currency value);

}  // namespace orvanta::waiterhub::commands
