#include "text/gbk_width.h"

#include <gtest/gtest.h>

#include "support/gbk.h"

namespace orvanta::text {
namespace {
using testing::G;

TEST(CopyWhole, NeverSplitsADoubleByteCharacter) {
  const std::string s = "a" + G("宫保鸡");  // 7 bytes: a, then three pairs
  struct Case {
    int start, count;
    std::string expected;
  } cases[] = {
      {1, 1, "a"},
      {1, 2, "a"},  // the pair at bytes 2-3 would be split
      {1, 3, "a" + G("宫")},
      {2, 2, G("宫")},
      {3, 2, ""},  // starts inside a pair: neither pair lies wholly inside
      {3, 3, G("保")},
      {1, 7, s},  // count not below the length: plain copy
      {2, 99, G("宫保鸡")},
      {8, 2, ""},
      {1, 0, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CopyWhole(s, c.start, c.count), c.expected) << c.start << "," << c.count;
  }
}

TEST(CopyWhole, ExtensionCharactersWithLowBytesAreWhole) {
  // 0x81 0x40 is a GBK character although both its bytes lie below 0xA0.
  const std::string s = "\x81\x40\x81\x40";
  EXPECT_EQ(CopyWhole(s, 2, 2), "");
  EXPECT_EQ(CopyWhole(s, 1, 3), "\x81\x40");
}

TEST(FitWidth, PadsCutsAndKeepsTheWidth) {
  struct Case {
    std::string text;
    int width;
    std::string expected;
  } cases[] = {
      {"ab", 5, "ab   "},
      {"abcdef", 3, "abc"},
      {G("宫保鸡丁"), 5, G("宫保") + " "},  // the half-cut third character gives one blank
      {G("宫保鸡丁"), 4, G("宫保")},
      {"", 2, "  "},
      {"x", 0, ""},
  };
  for (const Case& c : cases) {
    const std::string out = FitWidth(c.text, c.width);
    EXPECT_EQ(out, c.expected);
    EXPECT_EQ(out.size(), static_cast<size_t>(std::max(c.width, 0)));
  }
}

TEST(FitWidth, SingleByteThenTenDoubleByteCharactersInATwentyByteColumn) {
  const std::string name = "A" + G("一二三四五六七八九十");
  const std::string out = FitWidth(name, 20);
  EXPECT_EQ(out, "A" + G("一二三四五六七八九") + " ");
  EXPECT_EQ(Trim(out), "A" + G("一二三四五六七八九"));
}

TEST(PadLeft, FillsInFrontAndNeverCuts) {
  EXPECT_EQ(PadLeft("12", '0', 4), "0012");
  EXPECT_EQ(PadLeft("12345", '0', 4), "12345");
  EXPECT_EQ(PadLeft("", '0', 2), "00");
}

TEST(SplitText, EmptyPiecesAndTrailingSeparator) {
  using V = std::vector<std::string>;
  EXPECT_EQ(SplitText("001,002,003", ","), (V{"001", "002", "003"}));
  EXPECT_EQ(SplitText("a,,b,", ","), (V{"a", "b"}));
  EXPECT_EQ(SplitText("a,,b,", ",", true), (V{"a", "", "b"}));
  EXPECT_EQ(SplitText("", ","), V{});
  EXPECT_EQ(SplitText("a;;b", ";;"), (V{"a", "b"}));
}

TEST(Columns, CutByBytePositionAndTrim) {
  const std::string line = "00101" + G("宫保鸡丁") + "  28.5";
  EXPECT_EQ(Column(line, 1, 3), "001");
  EXPECT_EQ(RawColumn(line, 4, 2), "01");
  EXPECT_EQ(Column(line, 6, 8), G("宫保鸡丁"));
  EXPECT_EQ(Column(line, 14, 6), "28.5");
  EXPECT_EQ(Column(line, 18, 9), ".5");
  EXPECT_EQ(Column(line, 40, 5), "") << "past the end reads empty";
  EXPECT_EQ(ColumnToEnd(line, 14), "  28.5");
}

TEST(Numbers, FloatDefAndIntDef) {
  EXPECT_DOUBLE_EQ(FloatDef(" 28.50 ", -1), 28.5);
  EXPECT_DOUBLE_EQ(FloatDef("-3", 0), -3);
  EXPECT_DOUBLE_EQ(FloatDef("12abc", 7), 7);
  EXPECT_DOUBLE_EQ(FloatDef("", 7), 7);
  EXPECT_DOUBLE_EQ(FloatDef("nan", 7), 7);
  EXPECT_EQ(IntDef(" 9", 0), 9);
  EXPECT_EQ(IntDef("9x", -1), -1);
  EXPECT_EQ(IntDef("99999999999", -1), -1);
}

TEST(Case, FoldsOnlySingleByteCharacters) {
  // The trail byte of 丁 (0xB6 0xA1) is not a letter, but the trail of 0x81 0x41 is 'A'.
  EXPECT_EQ(ToLowerAscii("Login"), "login");
  EXPECT_EQ(ToLowerAscii("\x81"
                         "AB"),
            "\x81"
            "Ab");
  EXPECT_TRUE(EqualsNoCase("KT", "kt"));
  EXPECT_FALSE(EqualsNoCase("KT", "KTV"));
}

}  // namespace
}  // namespace orvanta::text
