#pragma once
// Checks of what a user typed into the administration windows, made before anything is saved, and
// the text a window shows when the store refuses a write.
#include <cstddef>
#include <exception>
#include <optional>
#include <string>
#include <string_view>

#include "text/currency.h"

namespace orvanta::shoplink::menu {

// The first character of a UTF-8 text that GBK cannot hold (the catalogue files, the command files
// and the devices are GBK), as UTF-8; nullopt when GBK holds them all.
std::optional<std::string> FirstCharacterOutsideGbk(std::string_view utf8);

// The width of a UTF-8 text in the GBK bytes the exported files give it.
std::size_t GbkWidth(std::string_view utf8);

// The largest price a dish, an extra unit or a surcharge may have either way: the dish file's
// price column holds 9 characters.
inline constexpr text::Currency kMaxPrice = text::Currency::FromUnits(99999999 * 100LL);

// A price as typed: a decimal number (blanks around it allowed) within ±kMaxPrice.
std::optional<text::Currency> ParsePrice(std::string_view typed);

// What a window says when the store refused a write: SQLite's reason, with a hint when the
// database is locked by another program (the running bridge) or the disk is full.
std::string StoreFailureText(const std::exception& failure);

}  // namespace orvanta::shoplink::menu
