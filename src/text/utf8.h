#pragma once
// Stepping through UTF-8 text by characters, checking it and cutting it between characters. The
// byte-wise helpers below take any bytes: a continuation byte (10xxxxxx) belongs to the character
// before it, so a cut or a count never splits a sequence, whatever the text holds.
#include <cstddef>
#include <string_view>

namespace orvanta::text {

constexpr bool IsUtf8Continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The sequence length a lead byte announces, without looking at what follows: 4 from 0xF0, 3 from
// 0xE0, 2 from 0xC0, otherwise 1.
std::size_t Utf8LeadLength(unsigned char lead);

enum class Utf8Check {
  kStrict,     // the shortest form of a code point up to U+10FFFF that is no surrogate
  kShapeOnly,  // a lead byte C2..F4 and the continuation bytes it announces
};

// The length of the UTF-8 sequence at `at`; 0 when none is there (a byte that cannot lead, a
// missing or foreign continuation byte, a sequence cut off by the end of the text, and with
// kStrict an overlong form, a surrogate or a value above U+10FFFF). ASCII counts as a sequence
// of 1.
std::size_t Utf8SequenceAt(std::string_view text, std::size_t at,
                           Utf8Check check = Utf8Check::kStrict);

// Whether the whole text is sequences in the strict sense.
bool IsValidUtf8(std::string_view text);

// Where the character at `at` ends: after the byte at `at` and the continuation bytes after it.
std::size_t Utf8CharEnd(std::string_view text, std::size_t at);

// The size of the longest prefix of at most `maxBytes` bytes that ends between characters.
std::size_t Utf8CutSize(std::string_view text, std::size_t maxBytes);

// The size of the first `chars` characters (the whole text when it has fewer).
std::size_t Utf8PrefixSize(std::string_view text, std::size_t chars);

// Where the last `chars` characters begin (0 when the text has fewer).
std::size_t Utf8SuffixStart(std::string_view text, std::size_t chars);

}  // namespace orvanta::text
