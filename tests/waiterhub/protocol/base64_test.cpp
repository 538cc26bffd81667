/*
 * Tests EncodeBase64 and DecodeBase64. Encoding pads with '='. Decoding skips blanks and line
 * breaks, accepts missing padding, and returns an empty optional for foreign characters, one
 * leftover character or data after padding.
 */
#include "waiterhub/protocol/base64.h"

#include <gtest/gtest.h>

namespace orvanta::waiterhub::protocol {
namespace {

TEST(Base64, RoundTripsAndKnownForms) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},        {"f", "Zg=="},        {"fo", "Zm8="},
      {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {std::string("\xFF\x00\x80", 3), "/wCA"},
  };
  for (const auto& [plain, encoded] : cases) {
    EXPECT_EQ(EncodeBase64(plain), encoded);
    EXPECT_EQ(DecodeBase64(encoded), plain) << encoded;
  }
}

TEST(Base64, DecodingToleratesLayoutAndMissingPadding) {
  EXPECT_EQ(DecodeBase64("Zm9v\r\nYg"), "foob");
  EXPECT_EQ(DecodeBase64(" Zm8 "), "fo");
}

TEST(Base64, DecodingRejectsForeignText) {
  // "login" fails: its five characters leave one leftover, which cannot form a byte.
  for (const char* bad : {"Zm9v!", "Z", "Zg==Zg", "login"}) {
    EXPECT_FALSE(DecodeBase64(bad).has_value()) << bad;
  }
}

}  // namespace
}  // namespace orvanta::waiterhub::protocol
