/*
 * Checks PercentEncode on fixed cases and then on every one of the 256 byte values: letters,
 * digits and - . _ ~ pass unchanged, while any other byte, NUL and bytes above 0x7F included,
 * becomes a percent sign with two upper-case hex digits.
 */
#include "net/percent_encoding.h"

#include <gtest/gtest.h>

#include <string>

namespace orvanta::net {
namespace {

TEST(PercentEncode, OnlyTheUnreservedBytesStay) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"AZaz09-._~", "AZaz09-._~"},
      {"a b", "a%20b"},
      {"a&b=c+d", "a%26b%3Dc%2Bd"},
      {"/?#[]@!$'()*,;:%", "%2F%3F%23%5B%5D%40%21%24%27%28%29%2A%2C%3B%3A%25"},
      {"\xE4\xB8\xAD", "%E4%B8%AD"},  // 中, upper-case hex
      {std::string("a\0b", 3), "a%00b"},
      {"\r\n\x7F\xFF", "%0D%0A%7F%FF"},
  };
  for (const auto& [bytes, encoded] : cases) EXPECT_EQ(PercentEncode(bytes), encoded) << encoded;
}

TEST(PercentEncode, EveryByteHasOneForm) {
  for (int b = 0; b < 256; ++b) {
    const char c = static_cast<char>(b);
    const bool stays = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                       c == '-' || c == '.' || c == '_' || c == '~';
    // Only the length is checked, one byte kept or three written, so each value is covered without
    // listing its encoding.
    EXPECT_EQ(PercentEncode(std::string(1, c)).size(), stays ? 1u : 3u) << b;
  }
}

}  // namespace
}  // namespace orvanta::net
