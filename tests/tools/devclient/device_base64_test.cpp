/*
 * Checks the devices' Base64: ToBase64 and FromBase64 must map the standard vectors both ways,
 * including high-bit bytes and both "+" and "/". FromBase64 skips whitespace and line breaks,
 * accepts missing padding, and returns an empty optional for input it rejects.
 */
#include "device_base64.h"

#include <gtest/gtest.h>

#include <string>

namespace orvanta::devclient {
namespace {

struct Vector {
  std::string bytes;
  std::string text;
};

// The standard vectors of the alphabet and its padding, and bytes with the high bit set.
const Vector kVectors[] = {
    {"", ""},
    {"f", "Zg=="},
    {"fo", "Zm8="},
    {"foo", "Zm9v"},
    {"foob", "Zm9vYg=="},
    {"fooba", "Zm9vYmE="},
    {"foobar", "Zm9vYmFy"},
    {std::string("\xFF\xFE\xFD\x00\x10", 5), "//79ABA="},
    {std::string("\xFB\xEF\xBE", 3), "++++"},
};

TEST(DeviceBase64, EncodesTheStandardVectors) {
  for (const Vector& v : kVectors) EXPECT_EQ(ToBase64(v.bytes), v.text) << v.text;
}

TEST(DeviceBase64, DecodesTheStandardVectors) {
  for (const Vector& v : kVectors) EXPECT_EQ(FromBase64(v.text), v.bytes) << v.text;
}

TEST(DeviceBase64, SkipsLayoutAndAcceptsMissingPadding) {
  EXPECT_EQ(FromBase64("Zm9v\r\nYmFy"), "foobar");
  EXPECT_EQ(FromBase64(" Zm 8= \t"), "fo");
  // Two digits carry 12 bits, enough for one byte.
  EXPECT_EQ(FromBase64("Zg"), "f");
  EXPECT_EQ(FromBase64("Zm8"), "fo");
}

TEST(DeviceBase64, RejectsWhatIsNoBase64) {
  EXPECT_FALSE(FromBase64("Zm9v!").has_value());
  EXPECT_FALSE(FromBase64("Zm-v").has_value()) << "the URL alphabet is not the devices'";
  EXPECT_FALSE(FromBase64("Zg==Zg==").has_value()) << "nothing follows the padding";
  // Five digits decode "foo" and leave one digit, whose 6 bits make no byte.
  EXPECT_FALSE(FromBase64("Zm9vY").has_value()) << "a lone last digit is no byte";
}

}  // namespace
}  // namespace orvanta::devclient
