// The GBK character rule as the width helpers, cuts and case folds apply it: tables through
// extension characters (whose bytes lie below 0xA0, common in traditional names) and stray bytes,
// then random texts against a reference written here from the rule alone, and texts of GB2312
// characters and ASCII against the high-byte pair rule the layer used to apply.
#include "text/gbk_char.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "support/gbk.h"
#include "text/gbk_width.h"

namespace orvanta::text {
namespace {
using testing::G;

std::string Hex(const std::string& bytes) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char b : bytes) {
    if (!out.empty()) out += ' ';
    out += kDigits[b >> 4];
    out += kDigits[b & 15];
  }
  return out;
}

TEST(GbkCharLength, LeadAndTrailRanges) {
  struct Case {
    std::string bytes;
    std::size_t length;
  } cases[] = {
      {"\x81\x40", 2}, {"\xFE\xFE", 2}, {"\x81\x7E", 2}, {"\x81\x80", 2},
      {"\x81\x7F", 1}, {"\x81\x3F", 1}, {"\x81\xFF", 1}, {"\x80\x40", 1},
      {"\xFF\x40", 1}, {"\x81", 1},     {"A\x81", 1},    {G("燒"), 2},
      {G("雞"), 2},    {G("湯"), 2},    {G("宫"), 2},    {std::string("\x81\0", 2), 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GbkCharLength(c.bytes, 0), c.length) << Hex(c.bytes);
  }
}

TEST(GbkCuts, ExtensionCharactersAndTraditionalNamesStayWhole) {
  // 燒 9F FD, 雞 EB 75, 湯 9C AB, 鵝 F9 5A, 蝦 CE 72: a lead or trail byte below 0xA0.
  struct Case {
    std::string text;
    int width;
    std::string expected;
  } cases[] = {
      {G("燒雞"), 3, G("燒") + " "},
      {"a" + G("雞"), 2, "a "},
      {G("燒鵝飯"), 5, G("燒鵝") + " "},
      {G("燒鵝飯"), 4, G("燒鵝")},
      {G("叉燒包"), 3, G("叉") + " "},
      {"A" + G("雞湯"), 4, "A" + G("雞") + " "},
      {G("蝦餃"), 3, G("蝦") + " "},
      {G("鸡汤"), 3, G("鸡") + " "},
      // Stray bytes are one byte wide; a lead byte takes any valid trail, a lead byte included.
      {"\x81"
       "0abc",
       1, "\x81"},
      {"\x81\x7F"
       "ab",
       2, "\x81\x7F"},
      {"ab\x81", 2, "ab"},
      {"a\x81", 4, "a\x81  "},
      {"\xFF\xFF\xFF", 2, "\xFF\xFF"},
      {"\x80" + G("雞"), 2, "\x80 "},
      {"\x81" + G("雞"), 2, "\x81\xEB"},
      {"\x81" + G("雞"), 1, " "},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Hex(FitWidth(c.text, c.width)), Hex(c.expected)) << Hex(c.text) << " @" << c.width;
  }
}

TEST(GbkCuts, CopyWholeDropsAStraddlingCharacterAtBothEdges) {
  const std::string s = "a" + G("宫保鸡");  // a, then pairs at bytes 2-3, 4-5, 6-7
  const std::string t = "a" + G("燒雞湯");  // the same shape with extension characters
  struct Case {
    const std::string& text;
    int start, count;
    std::string expected;
  } cases[] = {
      {s, 3, 7, G("保鸡")},  // reaches past the end: the trail byte of 宫 stays out
      {s, 3, 5, G("保鸡")},
      {s, 3, 4, G("保")},
      {s, 3, INT_MAX, G("保鸡")},
      {s, 2, 99, G("宫保鸡")},
      {s, 1, INT_MAX, s},
      {s, 7, 1, ""},
      {s, 7, 99, ""},
      {s, 0, 3, "a" + G("宫")},
      {s, -5, 2, "a"},
      {s, INT_MAX, 1, ""},
      {s, 1, -1, ""},
      {t, 3, 7, G("雞湯")},
      {t, 2, 4, G("燒雞")},
      {t, 2, 3, G("燒")},
      {t, 4, 3, G("雞")},
      {t, 5, 3, G("湯")},
      {t, 1, 2, "a"},
      {"\x81" + G("雞"), 2, 2, "u"},  // 81 EB is one character, the 75 after it another
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Hex(CopyWhole(c.text, c.start, c.count)), Hex(c.expected))
        << Hex(c.text) << " from " << c.start << " count " << c.count;
  }
}

TEST(GbkCaseFold, TrailBytesInTheLetterRangeAreNeverFolded) {
  // 蝦 is CE 72 ('r'), 鵝 F9 5A ('Z'); 0xFF and a lead byte before 0x7F start no character pair.
  EXPECT_EQ(ToUpperAscii(G("蝦") + "a"), G("蝦") + "A");
  EXPECT_EQ(ToLowerAscii(G("鵝") + "Z"), G("鵝") + "z");
  EXPECT_EQ(ToLowerAscii("\xFF"
                         "AB"),
            "\xFF"
            "ab");
  EXPECT_EQ(ToLowerAscii("\x81\x7F"
                         "A"),
            "\x81\x7F"
            "a");
  EXPECT_EQ(ToLowerAscii("X\x81"), "x\x81");
  EXPECT_TRUE(EqualsNoCase(G("鵝") + "a", G("鵝") + "A"));
  EXPECT_FALSE(EqualsNoCase(G("蝦"),
                            "\xCE"
                            "R"));  // CE 52 is another character
}

// --- references written from the rules alone ---

using PairRule = bool (*)(unsigned char lead, unsigned char trail);

bool GbkPair(unsigned char lead, unsigned char trail) {
  return lead >= 0x81 && lead <= 0xFE && trail >= 0x40 && trail <= 0xFE && trail != 0x7F;
}

// The rule the layer used to apply: two bytes both 0xA0 or higher.
bool HighBytePair(unsigned char lead, unsigned char trail) { return lead >= 0xA0 && trail >= 0xA0; }

struct Piece {
  std::size_t begin, size;
};

std::vector<Piece> Characters(const std::string& s, PairRule pair) {
  std::vector<Piece> out;
  for (std::size_t i = 0; i < s.size();) {
    const bool two = i + 1 < s.size() &&
                     pair(static_cast<unsigned char>(s[i]), static_cast<unsigned char>(s[i + 1]));
    out.push_back({i, two ? 2u : 1u});
    i += two ? 2 : 1;
  }
  return out;
}

std::string RefCopyWhole(const std::string& s, int start, int count, PairRule pair) {
  if (count <= 0) return {};
  const std::int64_t first = std::max(start, 1) - 1;
  const std::int64_t last = first + count;
  std::string out;
  for (const Piece& c : Characters(s, pair)) {
    const auto begin = static_cast<std::int64_t>(c.begin);
    if (begin >= first && begin + static_cast<std::int64_t>(c.size) <= last) {
      out += s.substr(c.begin, c.size);
    }
  }
  return out;
}

std::string RefFitWidth(const std::string& s, int width, PairRule pair) {
  if (width <= 0) return {};
  std::string out = static_cast<int>(s.size()) > width ? RefCopyWhole(s, 1, width, pair) : s;
  out.append(width - out.size(), ' ');
  return out;
}

std::string RefToLower(const std::string& s, PairRule pair) {
  std::string out = s;
  for (const Piece& c : Characters(s, pair)) {
    if (c.size == 1 && out[c.begin] >= 'A' && out[c.begin] <= 'Z') out[c.begin] += 32;
  }
  return out;
}

// How the layer cut before: the high-byte pair rule, and a plain copy from `start` when the
// count reached the length.
std::string FormerCopyWhole(const std::string& s, int start, int count) {
  const int length = static_cast<int>(s.size());
  if (start < 1) start = 1;
  if (count <= 0 || start > length) return {};
  if (count >= length) return s.substr(start - 1);
  return RefCopyWhole(s, start, count, HighBytePair);
}

// How the layer folded before: every byte from 0x81 took the next byte with it.
std::string FormerToLower(const std::string& s) {
  std::string out = s;
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (static_cast<unsigned char>(out[i]) >= 0x81) {
      ++i;
    } else if (out[i] >= 'A' && out[i] <= 'Z') {
      out[i] += 32;
    }
  }
  return out;
}

bool StartsInsideCharacter(const std::string& s, int start, PairRule pair) {
  for (const Piece& c : Characters(s, pair)) {
    if (static_cast<int>(c.begin) + 1 == start) return false;
  }
  return start >= 1 && start <= static_cast<int>(s.size());
}

class Texts {
 public:
  explicit Texts(std::uint32_t seed) : rng_(seed) {}

  // Any bytes, weighted towards what makes characters: ASCII letters, GB2312 and extension
  // characters (trail bytes in the letter range too), lead bytes without a valid trail, 0x80,
  // 0xFF, 0x7F.
  std::string AnyGbkLike() {
    std::string s;
    const int pieces = Below(14);
    for (int i = 0; i < pieces; ++i) {
      switch (Below(8)) {
        case 0:
          s += static_cast<char>(Below(2) ? 'A' + Below(26) : 'a' + Below(26));
          break;
        case 1:
          s += static_cast<char>(Below(0x80));
          break;
        case 2:
          s += Gb2312Character();
          break;
        case 3:  // extension character, trail 0x40-0x7E or 0x80-0xFE
          s += static_cast<char>(0x81 + Below(0x7E));
          s += static_cast<char>(Below(2) ? 0x40 + Below(0x3F) : 0x80 + Below(0x7F));
          break;
        case 4: {  // a lead byte followed by something that is no trail byte
          static const unsigned char kNoTrail[] = {0x00, 0x20, 0x3F, 0x7F, 0xFF, '0', '\r'};
          s += static_cast<char>(0x81 + Below(0x7E));
          if (Below(3)) s += static_cast<char>(kNoTrail[Below(sizeof kNoTrail)]);
          break;
        }
        case 5:
          s += static_cast<char>(Below(2) ? 0x80 : 0xFF);
          break;
        default:
          s += static_cast<char>(Below(256));
          break;
      }
    }
    return s;
  }

  // GB2312 characters (rows 0xA1-0xF7, cells 0xA1-0xFE) and ASCII only.
  std::string Gb2312AndAscii() {
    std::string s;
    const int pieces = Below(16);
    for (int i = 0; i < pieces; ++i) {
      if (Below(2)) {
        s += Gb2312Character();
      } else {
        s += static_cast<char>(Below(3) ? 'A' + Below(58) : Below(0x80));
      }
    }
    return s;
  }

  // The text with the case of some bytes changed (trail bytes included).
  std::string CaseShaken(std::string s) {
    for (char& c : s) {
      if (Below(3) == 0 && ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) c ^= 0x20;
    }
    return s;
  }

 private:
  int Below(int n) { return static_cast<int>(rng_() % static_cast<std::uint32_t>(n)); }
  std::string Gb2312Character() {
    return {static_cast<char>(0xA1 + Below(0xF7 - 0xA1 + 1)),
            static_cast<char>(0xA1 + Below(0xFE - 0xA1 + 1))};
  }

  std::mt19937 rng_;
};

constexpr int kTexts = 3000;

TEST(GbkReference, RandomTextsFollowTheCharacterRule) {
  Texts texts(20240517);
  for (int n = 0; n < kTexts; ++n) {
    const std::string s = texts.AnyGbkLike();
    const int length = static_cast<int>(s.size());
    SCOPED_TRACE(Hex(s));
    for (int start = -1; start <= length + 2; ++start) {
      for (int count : {-1, 0, 1, 2, 3, 5, length - start, length - start + 1, length, INT_MAX}) {
        ASSERT_EQ(Hex(CopyWhole(s, start, count)), Hex(RefCopyWhole(s, start, count, GbkPair)))
            << "from " << start << " count " << count;
      }
    }
    for (int width = -1; width <= length + 2; ++width) {
      ASSERT_EQ(Hex(FitWidth(s, width)), Hex(RefFitWidth(s, width, GbkPair))) << "@" << width;
    }
    ASSERT_EQ(Hex(ToLowerAscii(s)), Hex(RefToLower(s, GbkPair)));
    const std::string shaken = texts.CaseShaken(s);
    ASSERT_EQ(EqualsNoCase(s, shaken), RefToLower(s, GbkPair) == RefToLower(shaken, GbkPair))
        << Hex(shaken);
  }
}

TEST(GbkReference, Gb2312AndAsciiTextsGiveTheResultsOfTheHighBytePairRule) {
  Texts texts(7);
  for (int n = 0; n < kTexts; ++n) {
    const std::string s = texts.Gb2312AndAscii();
    const int length = static_cast<int>(s.size());
    SCOPED_TRACE(Hex(s));
    for (int start = -1; start <= length + 2; ++start) {
      for (int count = -1; count <= length + 2; ++count) {
        std::string expected = FormerCopyWhole(s, start, count);
        // The one intended change: a copy reaching the end used to begin with the trail byte of
        // a character cut at `start`.
        if (count >= length && StartsInsideCharacter(s, start, HighBytePair)) expected.erase(0, 1);
        ASSERT_EQ(Hex(CopyWhole(s, start, count)), Hex(expected))
            << "from " << start << " count " << count;
      }
    }
    for (int width = -1; width <= length + 2; ++width) {
      ASSERT_EQ(Hex(FitWidth(s, width)), Hex(RefFitWidth(s, width, HighBytePair))) << "@" << width;
    }
    ASSERT_EQ(Hex(ToLowerAscii(s)), Hex(FormerToLower(s)));
    const std::string shaken = texts.CaseShaken(s);
    ASSERT_EQ(EqualsNoCase(s, shaken), FormerToLower(s) == FormerToLower(shaken));
  }
}

}  // namespace
}  // namespace orvanta::text
