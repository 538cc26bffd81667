#pragma once
// The checks a typed value passes before a window stores it: every text must be one GBK can hold
// (the front desk reads the catalogue files in GBK), a code must fit the width the catalogue files
// give it, a number must be one. Each returns the message for the user, nullopt when the value
// passes. Labels and messages are UTF-8.
#include <optional>
#include <string>
#include <string_view>

namespace orvanta::shoplink::ui {

// A text that GBK cannot hold names the first character it cannot hold.
std::optional<std::string> CheckGbkText(std::string_view label, std::string_view value);
// A code: GBK text of at most maxBytes bytes.
std::optional<std::string> CheckCode(std::string_view label, std::string_view value, int maxBytes);
// An optional whole number from min to max; the parsed number in `parsed` (nullopt when empty).
std::optional<std::string> CheckWholeNumber(std::string_view label, std::string_view value, int min,
                                            int max, std::optional<int>& parsed);

}  // namespace orvanta::shoplink::ui
