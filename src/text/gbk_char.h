#pragma once
// What one GBK character is, for every place that walks GBK bytes (width helpers, cuts, row
// layouts, case folding, phrase searches): a lead byte 0x81-0xFE followed by a trail byte
// 0x40-0xFE other than 0x7F is one double-byte character; every other byte, a lead byte without
// a valid trail byte included, is a character of its own. The trail byte may lie in the ASCII
// range (0x81 0x41), so nothing may look at a byte without knowing where its character starts.
#include <cstddef>
#include <string_view>

namespace orvanta::text {

constexpr bool IsGbkLeadByte(char c) {
  const auto b = static_cast<unsigned char>(c);
  return b >= 0x81 && b <= 0xFE;
}

constexpr bool IsGbkTrailByte(char c) {
  const auto b = static_cast<unsigned char>(c);
  return b >= 0x40 && b <= 0xFE && b != 0x7F;
}

// The byte count (1 or 2) of the character that starts at `at`; `at` must lie inside the text.
constexpr std::size_t GbkCharLength(std::string_view text, std::size_t at) {
  return IsGbkLeadByte(text[at]) && at + 1 < text.size() && IsGbkTrailByte(text[at + 1]) ? 2 : 1;
}

}  // namespace orvanta::text
