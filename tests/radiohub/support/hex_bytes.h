/*
 * Converts between text of hex digit pairs and raw bytes for test tables. Hex skips spaces and
 * throws on any other character or on an odd number of digits. ToHex writes upper-case pairs
 * separated by single spaces.
 */
#pragma once
// Byte tables in tests: Hex("00 C9 36 FF") is those four bytes; ToHex shows bytes the same way.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace orvanta::testing {

inline std::string Hex(std::string_view text) {
  std::string bytes;
  // high holds the first digit of a pair and is −1 between pairs, so a space may even fall inside
  // a pair.
  int high = -1;
  for (char c : text) {
    int v;
    if (c >= '0' && c <= '9')
      v = c - '0';
    else if (c >= 'A' && c <= 'F')
      v = c - 'A' + 10;
    else if (c >= 'a' && c <= 'f')
      v = c - 'a' + 10;
    else if (c == ' ')
      continue;
    else
      throw std::invalid_argument("not a hex digit");
    if (high < 0) {
      high = v;
    } else {
      bytes.push_back(char(high * 16 + v));
      high = -1;
    }
  }
  if (high >= 0) throw std::invalid_argument("odd number of hex digits");
  return bytes;
}

inline std::string ToHex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (char c : bytes) {
    // A separator is added before every byte except the first.
    if (!out.empty()) out.push_back(' ');
    out.push_back(kDigits[std::uint8_t(c) >> 4]);
    out.push_back(kDigits[std::uint8_t(c) & 15]);
  }
  return out;
}

}  // namespace orvanta::testing
