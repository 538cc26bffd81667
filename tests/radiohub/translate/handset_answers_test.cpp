/*
 * Checks the byte layouts radiohub sends to handsets: the startup answer, the login answer and a
 * parsed short message. Names and texts are GBK, and fields are fixed width, so padding and
 * cutting are checked to the byte.
 */
#include "radiohub/translate/handset_answers.h"

#include <gtest/gtest.h>

#include "support/gbk.h"

namespace orvanta::radiohub::translate {
namespace {

using testing::G;

TEST(HandsetAnswers, StartupAnswerCarriesDateTimeAndCentredName) {
  // The data starts with the two-digit year, then 1 for this Sunday (the Saturday below gives 7).
  // Month, day, hour, minute and second follow in two digits each, making 13 bytes before the
  // 20-byte name field.
  const platform::LocalTime sunday{2026, 3, 15, 9, 5, 7, 0};
  // A name of 5 bytes: 7 blanks before it, 8 after.
  EXPECT_EQ(StartupAnswerData(sunday, "ABCDE"),
            "26"
            "1"
            "0315090507"
            "       ABCDE        ");
  const platform::LocalTime saturday{2026, 3, 21, 23, 59, 0, 0};
  const std::string data = StartupAnswerData(saturday, G("悦和轩中餐厅"));
  // A 12-byte name leaves 8 blanks, split evenly as 4 before and 4 after.
  ASSERT_EQ(data.size(), 33u);
  EXPECT_EQ(data.substr(0, 13), "2670321235900");
  EXPECT_EQ(data.substr(13), "    " + G("悦和轩中餐厅") + "    ");
  // A longer name is cut to whole characters within 20 bytes.
  const std::string longName = StartupAnswerData(sunday, "x" + G("一二三四五六七八九十"));
  ASSERT_EQ(longName.size(), 33u);
  EXPECT_EQ(longName.substr(13), "x" + G("一二三四五六七八九") + " ");
}

TEST(HandsetAnswers, LoginAnswerIsResultAndTenBytesOfName) {
  // The name is padded with blanks to ten bytes: the 4-byte name gets 6, and an empty name gets
  // 10.
  EXPECT_EQ(LoginAnswerData(1, G("张伟")), "\x01" + G("张伟") + "      ");
  EXPECT_EQ(LoginAnswerData(2, ""), "\x02" + std::string(10, ' '));
}

TEST(HandsetAnswers, ShortMessageLine) {
  ShortMessage m = ParseShortMessageLine("200 202 " + G("请到A05上菜"));
  EXPECT_EQ(m.receiver, 202);
  EXPECT_EQ(m.data, "200" + G("请到A05上菜"));
  // The sender field is kept three bytes wide even when shorter. A receiver that is not a number,
  // here xyz, gives 0.
  m = ParseShortMessageLine("1   xyz text");
  EXPECT_EQ(m.receiver, 0);
  EXPECT_EQ(m.data, "1  text");
  // Long texts are cut, rows wrapped, framing bytes blanked.
  m = ParseShortMessageLine("201 202 " + std::string(300, 'a') + "\xFF");
  EXPECT_EQ(m.data.size(), 3u + 100u);
  // Nineteen bytes leave one byte in the 20-byte row, too few for a two-byte character, so a blank
  // fills it and the character starts the next row.
  m = ParseShortMessageLine("201 202 " + std::string(19, 'a') + G("菜"));
  EXPECT_EQ(m.data, "201" + std::string(19, 'a') + " " + G("菜"));
}

}  // namespace
}  // namespace orvanta::radiohub::translate
