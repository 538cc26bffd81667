#include "text/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace orvanta::text {
namespace {

TEST(Utf8, SequenceAtStrictAndByShape) {
  struct Case {
    std::string bytes;
    std::size_t strict;
    std::size_t shape;
  };
  const Case cases[] = {
      {"a", 1, 1},
      {"\xC3\xA9", 2, 2},          // é
      {"\xE8\x8F\x9C", 3, 3},      // 菜
      {"\xF0\x9F\x98\x80", 4, 4},  // U+1F600
      {"\xE8\x8F", 0, 0},          // cut off by the end
      {"\xE8"
       "a\x9C",
       0, 0},                      // foreign byte where a continuation is due
      {"\x80", 0, 0},              // continuation byte cannot lead
      {"\xC0\xAF", 0, 0},          // C0, C1 never lead
      {"\xF5\x80\x80\x80", 0, 0},  // beyond F4
      {"\xE0\x80\xAF", 0, 3},      // overlong three-byte form
      {"\xF0\x80\x80\xAF", 0, 4},  // overlong four-byte form
      {"\xED\xA0\x80", 0, 3},      // surrogate
      {"\xF4\x90\x80\x80", 0, 4},  // above U+10FFFF
      {"\xF4\x8F\xBF\xBF", 4, 4},  // U+10FFFF itself
      {"\xEF\xBF\xBF", 3, 3},      // U+FFFF
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Utf8SequenceAt(c.bytes, 0), c.strict) << c.bytes;
    EXPECT_EQ(Utf8SequenceAt(c.bytes, 0, Utf8Check::kShapeOnly), c.shape) << c.bytes;
    EXPECT_EQ(IsValidUtf8(c.bytes), c.strict == c.bytes.size()) << c.bytes;
  }
  EXPECT_EQ(Utf8SequenceAt("ab", 2), 0u);
  EXPECT_TRUE(IsValidUtf8(""));
  EXPECT_FALSE(IsValidUtf8("ok \xE8\x8F\x9C \xE8\x8F"));
}

TEST(Utf8, LeadLengthLooksOnlyAtTheLead) {
  const std::pair<unsigned char, std::size_t> cases[] = {
      {0x41, 1}, {0x80, 1}, {0xBF, 1}, {0xC0, 2}, {0xDF, 2},
      {0xE0, 3}, {0xEF, 3}, {0xF0, 4}, {0xFF, 4},
  };
  for (const auto& [lead, length] : cases) EXPECT_EQ(Utf8LeadLength(lead), length) << int(lead);
}

TEST(Utf8, CutsNeverSplitACharacter) {
  const std::string text =
      "a\xE8\x8F\x9C"
      "b";  // a 菜 b: 5 bytes
  const std::pair<std::size_t, std::size_t> cases[] = {
      {0, 0}, {1, 1}, {2, 1}, {3, 1}, {4, 4}, {5, 5}, {99, 5},
  };
  for (const auto& [maxBytes, size] : cases) {
    EXPECT_EQ(Utf8CutSize(text, maxBytes), size) << maxBytes;
  }
  // Only continuation bytes: nothing can be kept whole.
  EXPECT_EQ(Utf8CutSize("\x80\x80\x80", 2), 0u);
}

TEST(Utf8, CountsCharactersFromEitherEnd) {
  const std::string text =
      "\xE8\x8F\x9C"
      "12\xC3\xA9";  // 菜 1 2 é: 7 bytes, 4 characters
  const std::pair<std::size_t, std::size_t> prefix[] = {{0, 0}, {1, 3}, {2, 4}, {4, 7}, {9, 7}};
  for (const auto& [chars, size] : prefix) EXPECT_EQ(Utf8PrefixSize(text, chars), size) << chars;
  const std::pair<std::size_t, std::size_t> suffix[] = {{0, 7}, {1, 5}, {3, 3}, {4, 0}, {9, 0}};
  for (const auto& [chars, at] : suffix) EXPECT_EQ(Utf8SuffixStart(text, chars), at) << chars;
  // A stray continuation byte at the start belongs to no character before it: it counts as one.
  EXPECT_EQ(Utf8PrefixSize("\x80\x80"
                           "a",
                           1),
            2u);
  EXPECT_EQ(Utf8CharEnd(text, 0), 3u);
  EXPECT_EQ(Utf8CharEnd(text, 4), 5u);
  EXPECT_EQ(Utf8CharEnd(text, 7), 7u);
}

}  // namespace
}  // namespace orvanta::text
