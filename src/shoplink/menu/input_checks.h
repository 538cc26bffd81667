#pragma once
// Prices as a user types them into the dish windows, and the text a window shows when the store
// refuses a write. (Texts GBK cannot hold and codes too wide: shoplink/ui/field_checks.h.)
#include <cstddef>
#include <exception>
#include <optional>
#include <string>
#include <string_view>

#include "text/currency.h"

namespace orvanta::shoplink::menu {

// The largest price a dish, an extra unit or a surcharge may have either way: the dish file's
// price column holds 9 characters.
inline constexpr text::Currency kMaxPrice = text::Currency::FromUnits(99999999 * 100LL);

// A price as typed: a decimal number (blanks around it allowed) within ±kMaxPrice.
std::optional<text::Currency> ParsePrice(std::string_view typed);

// What a window says when the store refused a write: SQLite's reason, with a hint when the
// database is locked by another program (the running bridge) or the disk is full.
std::string StoreFailureText(const std::exception& failure);

}  // namespace orvanta::shoplink::menu
