#include "text/quick_code.h"

#include <gtest/gtest.h>

#include <string>

#include "support/gbk.h"

namespace orvanta::text {
namespace {

using testing::G;

struct NameCase {
  const char* name;
  const char* utf8;
  const char* code;
};

class QuickCodeOfName : public ::testing::TestWithParam<NameCase> {};

TEST_P(QuickCodeOfName, GivesOneLetterPerCharacter) {
  EXPECT_EQ(QuickCode(G(GetParam().utf8)), GetParam().code) << GetParam().utf8;
}

INSTANTIATE_TEST_SUITE_P(
    Names, QuickCodeOfName,
    ::testing::Values(NameCase{"GongBaoJiDing", "宫保鸡丁", "GBJD"},
                      NameCase{"UpperCaseLetterFirst", "A宫保鸡", "AGBJ"},
                      // one-byte characters as they are, lower case kept
                      NameCase{"OneByteCharactersAsTheyAre", "abc 1-2", "abc 1-2"},
                      NameCase{"QuoteKept", "Chef's 汤", "Chef's T"},
                      // the supplementary groups' fixed points: group O whole, the start of group A
                      NameCase{"GroupO", "噢讴瓯耦怄", "OOOOO"},
                      NameCase{"GroupAStart", "吖锕嗄锿捱嗳", "AAAAAA"},
                      // full-width digits by the reading of their numeral
                      NameCase{"FullWidthDigits", "０１２３４５６７８９", "LYESSWLQBJ"},
                      // level-2 characters, radicals written as ideographs, the GBK extensions
                      NameCase{"LevelTwo", "鳜鱼", "GY"},
                      NameCase{"RadicalsAsIdeographs", "亻氵扌艹", "RSSC"},
                      NameCase{"GbkExtension", "丂", "K"},
                      // the codes 53641-53688 between the X and Y ranges go to the groups: 薛 is X
                      NameCase{"GapBetweenXAndY", "薛", "X"},
                      // a symbol without a reading
                      NameCase{"SymbolWithoutReading", "①", "?"}, NameCase{"Empty", "", ""}));

TEST(QuickCode, TakesTheLetterOfTheLevelOneRangeAtItsEdges) {
  struct Edge {
    unsigned code;
    char letter;
  };
  for (const Edge edge : {Edge{45217, 'A'}, Edge{45252, 'A'}, Edge{45253, 'B'}, Edge{50614, 'O'},
                          Edge{50621, 'O'}, Edge{50622, 'P'}, Edge{53640, 'X'}, Edge{53689, 'Y'},
                          Edge{54480, 'Y'}, Edge{54481, 'Z'}, Edge{55289, 'Z'}}) {
    EXPECT_EQ(QuickCodeLetter(edge.code), edge.letter) << edge.code;
  }
}

TEST(QuickCode, MarksBytesThatAreNoCharacter) {
  // a byte 0x80, a lead byte at the end, a lead byte before a byte that is no trail byte
  EXPECT_EQ(QuickCode(std::string("\x80") + "a"), "?a");
  EXPECT_EQ(QuickCode(G("宫") + "\xB1"), "G?");
  EXPECT_EQ(QuickCode("\x81\x30"), "?0");
  EXPECT_EQ(QuickCodeLetter(0x10000), '?');
}

}  // namespace
}  // namespace orvanta::text
