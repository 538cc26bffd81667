#pragma once
// The quick code (速查码) of a name: one letter per character, the initial of its reading, that
// staff type to find a dish or a taste.
#include <string>
#include <string_view>

namespace orvanta::text {

// The quick code of GBK text, one byte per character: a one-byte character (letter, digit,
// punctuation, space) as it is, lower case kept; a two-byte character the upper-case initial of
// its reading (宫保鸡丁 gives "GBJD"); a character without a reading, or a byte that is no
// character, "?". Names held as UTF-8 are converted first (Utf8ToGbk).
std::string QuickCode(std::string_view gbk);

// The letter of one two-byte character (first byte * 256 + second byte); '?' when it has none.
char QuickCodeLetter(unsigned code);

}  // namespace orvanta::text
