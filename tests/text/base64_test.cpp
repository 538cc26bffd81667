#include "text/base64.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace orvanta::text {
namespace {

TEST(Base64, EncodesEveryTailLength) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"M", "TQ=="},
      {"Ma", "TWE="},
      {"Man", "TWFu"},
      {std::string("\0\0\0\0", 4), "AAAAAA=="},
      {"\xFB\xFF\xBF", "+/+/"},
      {std::string(60, 'x'),
       "eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh"
       "4"},  // no line breaks
  };
  for (const auto& [plain, encoded] : cases) {
    EXPECT_EQ(EncodeBase64(plain), encoded) << encoded;
    EXPECT_EQ(DecodeBase64(encoded), plain) << encoded;
  }
}

TEST(Base64, DecodingLeniencyAndRefusals) {
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {"TWE", "Ma"},  // padding left out
      {"TQ", "M"},
      {"TQ=", "M"},                  // padding half there
      {"TQ===", "M"},                // more padding than due
      {"TW\r\nFu\tTW E=", "ManMa"},  // blanks and line breaks anywhere
      {"TWE= ", "Ma"},               // a blank after the padding
      {"====", ""},
      {" ", ""},
      {"T", std::nullopt},  // a dangling single character
      {"TWFuT", std::nullopt},
      {"TQ==TQ==", std::nullopt},  // text after the padding
      {"TW-u", std::nullopt},      // the URL-safe alphabet is not ours
      {"TW_u", std::nullopt},
      {"TW\vu", std::nullopt},  // other control bytes are no layout
      {std::string("TW\0u", 4), std::nullopt},
      {"TW\xC3\xA9u", std::nullopt},
  };
  for (const auto& [encoded, plain] : cases) EXPECT_EQ(DecodeBase64(encoded), plain) << encoded;
}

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
  for (const char* bad : {"Zm9v!", "Z", "Zg==Zg", "login"}) {
    EXPECT_FALSE(DecodeBase64(bad).has_value()) << bad;
  }
}

}  // namespace
}  // namespace orvanta::text
