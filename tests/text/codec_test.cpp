/*
 * Checks the conversions between UTF-8, GBK and UTF-16LE: round trips, that bad or cut GBK bytes
 * become a replacement sequence while the text around them survives, that characters GBK cannot
 * hold become question marks or are named, and that empty input gives empty output.
 */
#include "text/codec.h"

#include <gtest/gtest.h>

namespace orvanta::text {
namespace {

TEST(Codec, RoundTripsChineseThroughGbk) {
  const std::string utf8 = "宫保鸡丁 Kung Pao 份";
  const std::string gbk = Utf8ToGbk(utf8);
  // Four Chinese characters take 8 bytes, " Kung Pao " takes 10 and 份 takes 2, so 20 in all.
  EXPECT_EQ(gbk.size(), 4 * 2 + 10 + 2u);  // two bytes per Chinese character
  EXPECT_EQ(GbkToUtf8(gbk), utf8);
  EXPECT_TRUE(IsValidGbk(gbk));
}

TEST(Codec, InvalidGbkKeepsTheRestOfTheText) {
  // 0x81 0x20 is a lead byte without a valid trail byte; 0xFF is never valid.
  const std::string broken = std::string("A\x81 B\xFF") + Utf8ToGbk("菜");
  EXPECT_FALSE(IsValidGbk(broken));
  const std::string utf8 = GbkToUtf8(broken);
  EXPECT_NE(utf8.find("A"), std::string::npos);
  EXPECT_NE(utf8.find("B"), std::string::npos);
  EXPECT_NE(utf8.find("菜"), std::string::npos);
  // Both bad spots yield the same three-byte replacement sequence.
  EXPECT_NE(utf8.find("\xEF\xBF\xBD"), std::string::npos);
}

TEST(Codec, TruncatedDoubleByteAtTheEndIsReplaced) {
  std::string cut = Utf8ToGbk("菜");
  cut.pop_back();
  EXPECT_EQ(GbkToUtf8("x" + cut), "x\xEF\xBF\xBD");
}

TEST(Codec, CharactersOutsideGbkBecomeQuestionMarks) { EXPECT_EQ(Utf8ToGbk("a😀b"), "a?b"); }

TEST(Codec, Utf16LittleEndianBothWays) {
  const std::string gbk = Utf8ToGbk("开台 ok");
  const std::string wide = GbkToUtf16Le(gbk);
  // Five characters make five two-byte units, and the last byte is the zero high byte of 'k'.
  ASSERT_EQ(wide.size(), 5u * 2);
  EXPECT_EQ(wide[5 * 2 - 1], '\0');
  EXPECT_EQ(Utf16LeToGbk(wide), gbk);
  EXPECT_EQ(Utf16LeToUtf8(Utf8ToUtf16Le("桌台")), "桌台");
  EXPECT_EQ(Utf16LeToGbk(wide + "x"), gbk) << "an odd last byte is dropped";
}

TEST(Codec, NamesTheFirstCharacterGbkCannotHold) {
  EXPECT_EQ(FirstCharNotInGbk("宫保鸡丁 Chef's ０９"), "");
  // Only the first character is named, even though more text follows it.
  EXPECT_EQ(FirstCharNotInGbk("凉菜😀汤€"), "😀");
  EXPECT_EQ(FirstCharNotInGbk("a\xFF"
                              "b"),
            "\xFF")
      << "an invalid byte counts as a character";
  EXPECT_EQ(FirstCharNotInGbk(""), "");
}

TEST(Codec, EmptyText) {
  EXPECT_EQ(GbkToUtf8(""), "");
  EXPECT_EQ(Utf8ToGbk(""), "");
  EXPECT_EQ(Utf16LeToGbk(""), "");
}

}  // namespace
}  // namespace orvanta::text
