#include "waiterhub/protocol/answer_format.h"

#include <gtest/gtest.h>

#include "support/gbk.h"

namespace orvanta::waiterhub::protocol {
namespace {

using testing::G;

TEST(StripIndentation, DropsRunsOfNineSixAndThreeBlanksBeforeElements) {
  const std::pair<std::string, std::string> cases[] = {
      {"<a>\n   <b/>\n</a>", "<a>\n<b/>\n</a>"},
      {"      <c/>", "<c/>"},
      {"         <d/>", "<d/>"},
      {"            <e/>", "<e/>"},      // 12 = 9 + 3
      {"             <f/>", " <f/>"},    // 13: one blank is left
      {"  <g/>", "  <g/>"},              // fewer than three
      {"    <h/>", " <h/>"},             // 4 = 3 + 1
      {"<i>a   b</i>", "<i>a   b</i>"},  // blanks not before "<" stay
      {"x   ", "x   "},
      {"\r\n   <j/>\r\n", "\r\n<j/>\r\n"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(StripIndentation(in), out) << in;
}

TEST(SpaceBeforeDeclarationEnd, InsertsABlankAfterTheQuote) {
  std::string text = "<?xml version=\"1.0\" encoding=\"GBK\"?>\n<a b=\"1\"/>";
  SpaceBeforeDeclarationEnd(text);
  EXPECT_EQ(text, "<?xml version=\"1.0\" encoding=\"GBK\" ?>\n<a b=\"1\"/>");
}

TEST(DescribeText, CutsAfterFortyBytesWithABlank) {
  const std::string ascii60 = std::string(40, 'a') + std::string(20, 'b');
  // 39 ASCII bytes then double-byte characters: byte 40 is the first half of a character.
  const std::string split = std::string(39, 'a') + G("一二三");
  const std::string long300 = std::string(40, 'a') + std::string(260, 'c');
  // Byte 295 is the first half of a character: the character is dropped, not half kept.
  const std::string straddles295 = std::string(40, 'a') + std::string(254, 'c') + G("一二");
  const std::pair<std::string, std::string> cases[] = {
      {"short", "short"},
      {std::string(40, 'a'), std::string(40, 'a')},
      {ascii60, std::string(40, 'a') + " " + std::string(20, 'b')},
      {split, std::string(39, 'a') + " " + G("一二三")},
      {long300, std::string(40, 'a') + " " + std::string(255, 'c')},
      {straddles295, std::string(40, 'a') + " " + std::string(254, 'c')},
      {G("没有台号，请选择桌台后下单！"), G("没有台号，请选择桌台后下单！")},
  };
  for (const auto& [message, describe] : cases) {
    EXPECT_EQ(DescribeText(message), describe) << message;
  }
}

}  // namespace
}  // namespace orvanta::waiterhub::protocol
