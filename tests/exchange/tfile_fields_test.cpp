/*
 * Checks the T file field helpers by table: padded header lines and tails, order stamps, terminal
 * ids and negated quantities, then the main-install check and the log text that masks passwords.
 * Every helper result is computed when the table is built, and each mismatch prints its case index
 * so it can be found in the list.
 */
#include "exchange/tfile_fields.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/gbk.h"
#include "support/temp_folder.h"

namespace orvanta::exchange {
namespace {

using orvanta::testing::G;

struct TextCase {
  std::string got;
  std::string expected;
};

TEST(TFileFields, Table) {
  // HeaderLine pads the code to five columns, so "DL" takes three spaces and "ZTSJ" one;
  // HeaderTail with true keeps at most four bytes of its text, pads to seven and appends 1, so
  // "12345" becomes "1234   1".
  const std::vector<TextCase> cases = {
      {HeaderLine("DL", "0012"), "DL   0012"},
      {HeaderLine("ZTSJ", "7"), "ZTSJ 7"},
      {HeaderLine("TKT", ""), "TKT  "},
      {HeaderLine("ZDCX", HeaderTail("12", true)), "ZDCX 12     1"},
      {HeaderTail("12", false), "12"},
      {HeaderTail("12345", true), "1234   1"},
      {HeaderTail("", true), "       1"},
      {HeaderTail(G("前厅3"), true), G("前厅") + "   1"},
      {OrderStamp(5, "123"), "05:01:23"},
      {OrderStamp(5, "12345"), "05:12:345"},
      {OrderStamp(31, "7"), "31:00:07"},
      {OrderStamp(1, ""), "01:00:00"},
      {UidTerminalId("0123456789ABCDEF"), "ZQE9ABCDEF"},
      {UidTerminalId("U12"), "ZQEU12"},
      {TerminalId(true, "0123456789ABCDEF"), "ZQE0101010"},
      {TerminalId(false, "0123456789ABCDEF"), "ZQE9ABCDEF"},
      {NegatedQuantity("1"), "-1"},
      {NegatedQuantity("0.5"), "-0.5"},
      {NegatedQuantity(" 2.25 "), "-2.25"},
      {NegatedQuantity("-3"), "3"},
      {NegatedQuantity("0"), "0"},
      {NegatedQuantity("abc"), "0"},
      {NegatedQuantity(text::Currency::FromUnits(12345)), "-1.2345"},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(cases[i].got, cases[i].expected) << "case " << i;
  }
}

TEST(TFileFields, MainInstallIsWhereTheGatewayProgramLies) {
  orvanta::testing::TempFolder home;
  // Only a regular file counts: the folder of the same name fails, then the .EXE spelling or the
  // bare lower-case name passes.
  EXPECT_FALSE(IsMainInstall(home.Path()));
  std::filesystem::create_directories(home / "waiterhub");  // a folder is not the program
  EXPECT_FALSE(IsMainInstall(home.Path()));
  home.Write("WaiterHub.EXE", "");
  EXPECT_TRUE(IsMainInstall(home.Path()));

  orvanta::testing::TempFolder linux;
  linux.Write("waiterhub", "");
  EXPECT_TRUE(IsMainInstall(linux.Path()));
}

TEST(TFileFields, TheDebugLogNeverShowsAPassword) {
  // The third field of the login's second line becomes eight asterisks, and every line, the last
  // included, gets CR LF.
  const std::vector<std::string> login = {"DL   0001", "ZQE0101010 001  secret12", "0101 01"};
  EXPECT_EQ(TFileTextForLog(login), "DL   0001\r\nZQE0101010 001  ********\r\n0101 01\r\n");
  const std::vector<std::string> open = {"KT   0001", "0101 4  001   "};
  EXPECT_EQ(TFileTextForLog(open), "KT   0001\r\n0101 4  001   \r\n") << "other codes unchanged";
  EXPECT_EQ(TFileTextForLog({"DL   0001"}), "DL   0001\r\n");

  // A member card's password, of any length, on the line after the card's.
  const std::vector<std::string> card = {"ZTDK 0001", "0101    8001           ZQE01010",
                                         "a-much-longer-secret"};
  // The mask stays eight asterisks although this password is longer, so its length never shows.
  EXPECT_EQ(TFileTextForLog(card), "ZTDK 0001\r\n0101    8001           ZQE01010\r\n********\r\n");
  // A card block without a password line is logged unchanged.
  EXPECT_EQ(TFileTextForLog({"ZTDK 0001", "0101"}), "ZTDK 0001\r\n0101\r\n");
}

}  // namespace
}  // namespace orvanta::exchange
