/*
 * Checks how station commands become text files. BaseCommandFor gives each command code a
 * four-byte word and its field widths, and SplitFields cuts handset data by those widths.
 * OrderLineWithTime rewrites the time bytes of an order record. The naming helpers turn a port
 * name into command and answer file names and an announce number.
 */
#include "radiohub/translate/command_file.h"

#include <gtest/gtest.h>

#include "platform/files.h"
#include "radiohub/translate/command_table.h"
#include "support/gbk.h"
#include "support/temp_folder.h"

namespace orvanta::radiohub::translate {
namespace {

using testing::G;

TEST(CommandTable, WordsAreFourBytes) {
  struct Case {
    int code;
    std::string word;
    std::vector<int> widths;
  } cases[] = {
      {0, G("应答"), {}},  {13, "KT  ", {4, 2, 5}},  {18, "DC  ", {7, 5, 4, 12, 2, 1, 3, 4, 2}},
      {26, "ZDCX", {7}},   {29, "DL  ", {10, 4, 8}}, {33, G("FLAS"), {}},
      {85, G("测试"), {}}, {254, "    ", {}},        {41, "NOFu", {}},
      {200, "NOFu", {}},
  };
  // The unknown codes 41 and 200 both get "NOFu" with no widths.
  for (const Case& c : cases) {
    const CommandSpec spec = BaseCommandFor(std::uint8_t(c.code));
    EXPECT_EQ(spec.word, c.word) << c.code;
    EXPECT_EQ(spec.widths, c.widths) << c.code;
  }
}

TEST(CommandFile, SplitFieldsJoinsPiecesWithBlanks) {
  struct Case {
    std::string data;
    std::vector<int> widths;
    std::string line;
  } cases[] = {
      {"0101"
       "04"
       "001  ",
       {4, 2, 5},
       "0101 04 001  "},
      {"0101"
       "0",
       {4, 2, 5},
       "0101 0 "},                                    // short data: short and empty pieces
      {"0101040010099", {4, 2, 5}, "0101 04 00100"},  // bytes past the widths are dropped
      {"anything", {}, ""},
      {"", {7}, ""},
  };
  // Pieces are joined by single blanks. Empty widths or empty data give "".
  for (const Case& c : cases) EXPECT_EQ(SplitFields(c.data, c.widths), c.line) << c.data;
}

TEST(CommandFile, OrderTimeBytesBecomeClockText) {
  // The split line of one record: the time bytes (9, 5, 0 each increased by 1) at 38-40.
  const std::string split = SplitFields(std::string("0101   02001   1") + std::string(12, ' ') +
                                            "01" + "0" + "\x0A\x06\x01" + "001 " + "01",
                                        OrderRecordWidths());
  // Each time byte is one above its value, so 0A 06 01 becomes 09:05:00.
  EXPECT_EQ(OrderLineWithTime(split),
            "0101    02001    1" + std::string(14, ' ') + "01 0 09:05:00 001  01");
  // A line too short to hold the time bytes comes back unchanged.
  EXPECT_EQ(OrderLineWithTime("short"), "short");
}

TEST(CommandFile, StationNumbersAndNames) {
  EXPECT_EQ(CommandFileNumber("Com1"), "1");
  EXPECT_EQ(CommandFileNumber("COM12"), "12");
  // Each character after "Com" that is not a digit becomes an underscore.
  EXPECT_EQ(CommandFileNumber("Com/."), "__");
  EXPECT_EQ(CommandFileName("Com3"), "TXT\\T3.Txt");
  EXPECT_EQ(AnswerFileName("Com3"), "TXT\\R3.Txt");
  EXPECT_EQ(AnnounceNumber("Com1"), 1);
  // Com12 gives 2, not 12, and a name without a digit gives 0.
  EXPECT_EQ(AnnounceNumber("Com12"), 2);
  EXPECT_EQ(AnnounceNumber("ComX"), 0);
  EXPECT_EQ(CommandHeader("KT", "203"), "KT   203");
  // CR, LF and \x01 each become a blank.
  EXPECT_EQ(OneLine("a\r\nb\x01"), "a  b ");
}

TEST(CommandFile, WritingACommandRemovesTheOldAnswer) {
  orvanta::testing::TempFolder home;
  // The old answer is removed even though its name differs only in letter case.
  home.Write("txt/R2.TXT", "old answer");  // another spelling of the same name
  ASSERT_TRUE(WriteStationCommand(home.Path(), "Com2", {"ZDCX 201", "0101   "}));
  EXPECT_FALSE(std::filesystem::exists(home / "txt/R2.TXT"));
  EXPECT_EQ(platform::ReadFile(home / "txt/T2.Txt").value_or(""), "ZDCX 201\r\n0101   \r\n");
}

}  // namespace
}  // namespace orvanta::radiohub::translate
