#include "front_desk.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/gbk.h"
#include "support/temp_folder.h"

namespace orvanta::frontdesk {
namespace {

using orvanta::testing::G;
using orvanta::testing::TempFolder;

// One expected split: the T-file text, and the code, device and body lines that ParseCommand
// should produce from it.
struct ParseCase {
  const char* name;
  std::string tFile;
  std::string code;
  std::string device;
  std::vector<std::string> lines;
};

TEST(ParseCommand, SplitsHeaderCodeDeviceAndLines) {
  // The code is the first five columns of the header, upper-cased, and the rest of the header,
  // with leading blanks dropped, is the device. So "ZDCX 0012   1" gives ZDCX and "0012   1". CRLF
  // and LF line ends both split lines, and a final line without an end is still kept.
  const ParseCase cases[] = {
      {"two lines",
       "KT   0012\r\n" + G("A01  4  001   ") + "\r\nx\r\n",
       "KT",
       "0012",
       {G("A01  4  001   "), "x"}},
      {"code filling its field", "ZZSX 0003\r\nZQE0000001\r\n", "ZZSX", "0003", {"ZQE0000001"}},
      {"lower case code", "tkt  0003\r\n", "TKT", "0003", {}},
      {"header tail", "ZDCX 0012   1\r\nA01\r\n", "ZDCX", "0012   1", {"A01"}},
      {"no device", "HT\r\n", "HT", "", {}},
      {"last line without its end", "HJ   7\r\nA01     7", "HJ", "7", {"A01     7"}},
      {"LF line ends", "BT   9\nA\nB\n", "BT", "9", {"A", "B"}},
      // A code longer than its field: only the field counts.
      {"code past its field", "ABCDEFG 1\r\n", "ABCDE", "FG 1", {}},
      {"empty", "", "", "", {}},
  };
  for (const ParseCase& c : cases) {
    // All cases share one test body, so this names the case in any failure message.
    SCOPED_TRACE(c.name);
    const Command command = ParseCommand(c.tFile);
    EXPECT_EQ(command.code, c.code);
    EXPECT_EQ(command.device, c.device);
    EXPECT_EQ(command.lines, c.lines);
  }
}

class FrontDeskTest : public ::testing::Test {
 protected:
  FrontDeskTest() {
    // The logic puts the device back into its header and records the command, so a test can tell
    // whether logic ran at all.
    desk.SetLogic("KT", [this](const Command& c) {
      seen.push_back(c);
      return std::vector<std::string>{"KT   " + c.device, G("开台成功")};
    });
  }

  TempFolder home;
  TempFolder canned;
  // Declared after both folders because members are built in declaration order, so both paths
  // exist when the desk is made.
  FrontDesk desk{home.Path(), canned.Path()};
  std::vector<Command> seen;
};

TEST_F(FrontDeskTest, LogicAnswersItsCodeWithCrLfLines) {
  std::string what;
  EXPECT_EQ(desk.Answer("KT   0012\r\nA01\r\n", &what), "KT   0012\r\n" + G("开台成功") + "\r\n");
  EXPECT_EQ(what, "answered KT");
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].lines, std::vector<std::string>{"A01"});
}

TEST_F(FrontDeskTest, CannedAnswerWinsOverLogicAndIsSentAsItIs) {
  // Any case of the name; the bytes are not touched (no line end added).
  const std::string bytes = "KT   0012\r\n" + G("桌台已被占用");
  // The file is written in lower case, yet the report names KT.TXT, so the canned lookup must
  // ignore case.
  canned.Write("kt.txt", bytes);
  std::string what;
  EXPECT_EQ(desk.Answer("KT   0012\r\nA01\r\n", &what), bytes);
  EXPECT_EQ(what, "canned answer KT.TXT");
  EXPECT_TRUE(seen.empty());
}

TEST_F(FrontDeskTest, CannedAnswerServesACodeWithoutLogic) {
  canned.Write("DC.TXT", "DC   0012\r\n" + G("点菜成功") + "\r\n");
  std::string what;
  EXPECT_EQ(desk.Answer("DC   0012\r\n", &what), "DC   0012\r\n" + G("点菜成功") + "\r\n");
}

TEST_F(FrontDeskTest, UnknownCodeIsRefusedUnderItsOwnHeader) {
  std::string what;
  EXPECT_EQ(desk.Answer("GAME 0012   1\r\nA01\r\n", &what),
            "GAME 0012   1\r\n" + G("前台不支持的指令：GAME") + "\r\n");
  EXPECT_EQ(what, "refused unknown code GAME");
}

TEST(FrontDeskCannedFolder, CodeThatNamesAPathReadsNothingOutsideIt) {
  // The code comes from a T-file, and t0.txt relays another program's file as it is.
  TempFolder root;
  root.Write("SE.TXT", "SE   leaked\r\n");
  std::filesystem::create_directories(root / "frontdesk");
  FrontDesk desk(root.Path(), root / "frontdesk");
  // Both slash kinds are tried. Each must be refused as an unknown code instead of reading SE.TXT
  // from the parent folder.
  for (const char* tFile : {"../SE 0012\r\n", "..\\SE 0012\r\n"}) {
    SCOPED_TRACE(tFile);
    std::string what;
    const std::string answer = desk.Answer(tFile, &what);
    EXPECT_EQ(answer.find("leaked"), std::string::npos) << answer;
    EXPECT_EQ(what.rfind("refused unknown code", 0), 0u) << what;
  }
}

TEST(FrontDeskWithoutCannedFolder, UsesLogicOnly) {
  TempFolder home;
  home.Write("KT.TXT", "KT   canned\r\n");  // not a canned folder: never read
  // An empty canned path leaves logic as the only source, so KT.TXT in the home folder is never
  // served.
  FrontDesk desk(home.Path(), {});
  desk.SetLogic("KT", [](const Command&) { return std::vector<std::string>{"KT   logic"}; });
  std::string what;
  EXPECT_EQ(desk.Answer("KT   1\r\n", &what), "KT   logic\r\n");
}

}  // namespace
}  // namespace orvanta::frontdesk
