#include "radiohub/link/answer_layout.h"

#include <gtest/gtest.h>

#include "support/gbk.h"

namespace orvanta::radiohub::link {
namespace {

using testing::G;

TEST(WrapRows, MovesACharacterThatWouldStraddleARow) {
  // 19 ASCII bytes and then a double-byte character: its lead byte would end row 1.
  const std::string text = std::string(19, 'a') + G("菜") + "b";
  const std::string wrapped = WrapRows(text);
  EXPECT_EQ(wrapped, std::string(19, 'a') + " " + G("菜") + "b");
  // Characters that end exactly at the row's end stay.
  const std::string even = G("一二三四五六七八九十") + G("菜");
  EXPECT_EQ(WrapRows(even), even);
  // An odd start shifts every row: each full row is checked anew.
  const std::string odd = "a" + G("一二三四五六七八九十一二三四五六七八九十");
  const std::string w = WrapRows(odd);
  ASSERT_GE(w.size(), 40u);
  EXPECT_EQ(w.substr(0, 20), "a" + G("一二三四五六七八九") + " ");
  EXPECT_EQ(w.substr(20, 2), G("十"));
}

TEST(WrapRows, ShortTextAndLoneLeadBytesAreUnchanged) {
  EXPECT_EQ(WrapRows(""), "");
  EXPECT_EQ(WrapRows("abc"), "abc");
  // A lead byte without its trail byte is a character of its own: nothing straddles.
  EXPECT_EQ(WrapRows(std::string(19, 'a') + "\xB2"), std::string(19, 'a') + "\xB2");
  EXPECT_EQ(WrapRows(std::string(19, 'a') + "\xB2 "), std::string(19, 'a') + "\xB2 ");
  // An extension character (trail byte below 0xA0) is whole too.
  const std::string chicken = "\xEB\x75";  // 雞
  EXPECT_EQ(WrapRows(std::string(19, 'a') + chicken), std::string(19, 'a') + " " + chicken);
}

TEST(AnswerPackets, LinesFillRowsAndRowsFillPackets) {
  // Two short lines and one of 25 bytes: rows 20 + 20 + 40 = 80 bytes: packets of 50 and 30.
  const std::vector<std::string> packets =
      BuildAnswerPackets({G("开台成功"), "A01", std::string(25, 'x')});
  ASSERT_EQ(packets.size(), 2u);
  EXPECT_EQ(packets[0], G("开台成功") + std::string(12, ' ') + "A01" + std::string(17, ' ') +
                            std::string(10, 'x'));
  EXPECT_EQ(packets[1], std::string(15, 'x') + std::string(15, ' '));
}

TEST(AnswerPackets, TenRowsAreOneScreenOfFourPackets) {
  const std::vector<std::string> ten(10, "row");
  const auto screen = BuildAnswerPackets(ten);
  ASSERT_EQ(screen.size(), 4u);
  EXPECT_EQ(screen.back().size(), 50u);
  std::vector<std::string> eleven = ten;
  eleven.push_back("more");
  const auto two = BuildAnswerPackets(eleven);
  ASSERT_EQ(two.size(), 5u);
  EXPECT_EQ(two[4], "more" + std::string(16, ' '));
}

TEST(AnswerPackets, TextOfFiftyAndFiftyOneBytes) {
  EXPECT_EQ(TextPackets(std::string(50, 'a')).size(), 1u);
  const auto two = TextPackets(std::string(51, 'a'));
  ASSERT_EQ(two.size(), 2u);
  EXPECT_EQ(two[1], "a");
  EXPECT_TRUE(TextPackets("").empty());
  EXPECT_TRUE(BuildAnswerPackets({}).empty());
}

TEST(AnswerPackets, VeryLongAnswersAreCut) {
  const std::vector<std::string> lines(2000, "row");
  EXPECT_EQ(BuildAnswerPackets(lines).size(), kMaxAnswerPackets);
  EXPECT_EQ(TextPackets(std::string(100000, 'a')).size(), kMaxAnswerPackets);
}

TEST(AnswerPackets, WireSafeTextBlanksFramingAndControlBytes) {
  EXPECT_EQ(WireSafeText(std::string("a\0b\xFF\x1F"
                                     "c",
                                     6)),
            "a b  c");
  EXPECT_EQ(WireSafeText(G("菜品")), G("菜品"));
}

}  // namespace
}  // namespace orvanta::radiohub::link
