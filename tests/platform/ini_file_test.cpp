/*
 * Tests IniFile: section and key names in any case, the first of duplicate keys and sections,
 * trimmed values without their quotes, defaults for missing files and keys, section lookup across
 * name lengths, writes that keep every other line, and integers taken from leading digits. Each
 * test writes radaru.ini into a fresh temporary folder through Write and opens it.
 */
#include "platform/ini_file.h"

#include <gtest/gtest.h>

#include "platform/files.h"
#include "support/gbk.h"
#include "support/temp_folder.h"

namespace orvanta::platform {
namespace {
using testing::G;

class IniFileTest : public ::testing::Test {
 protected:
  std::filesystem::path Write(std::string_view bytes) { return dir_.Write("radaru.ini", bytes); }
  testing::TempFolder dir_;
};

TEST_F(IniFileTest, WindowsProfileLookups) {
  // The text has spaces round YES, a quoted title, port twice in different case, a second REVUDAD
  // section and a last line without a line end.
  IniFile ini(Write("; comment\r\n[revudad]\r\nDebug = YES \r\nTITLE=\"" + G("点菜") +
                    "\"\r\nport=7992\r\nPORT=1\r\n[REVUDAD]\r\nUSERID=5\r\n[Other]\r\nx=1"));
  EXPECT_EQ(ini.ReadString("REVUDAD", "DEBUG"), "YES");
  EXPECT_TRUE(ini.ReadYes("REVUDAD", "debug"));
  EXPECT_EQ(ini.ReadString("REVUDAD", "title"), G("点菜")) << "quotes dropped, GBK kept";
  EXPECT_EQ(ini.ReadInteger("REVUDAD", "Port", 7990), 7992) << "first match wins";
  EXPECT_EQ(ini.ReadInteger("REVUDAD", "USERID", 0), 0) << "only the first section counts";
  EXPECT_EQ(ini.ReadString("other", "X"), "1") << "last line without line end";
  EXPECT_EQ(ini.ReadString("REVUDAD", "missing", "dflt"), "dflt");
  EXPECT_FALSE(ini.ReadYes("REVUDAD", "missing"));
}

// Section names are hashed eight bytes at a time: names around that width, in either case, and
// names that differ only in bytes the hash folds together.
TEST_F(IniFileTest, SectionsFoundWithoutCaseAtEveryLength) {
  IniFile ini(Write("[abc]\r\n[Dish0001]\r\n[100000000002x]\r\n[MenuOfTheDayAB]\r\n[@]\r\n[" +
                    G("套餐A") + "]\r\n"));
  struct Case {
    std::string name;
    bool found;
  } cases[] = {{"ABC", true},
               {"dish0001", true},
               {"DISH0001", true},
               {"Dish000", false},
               {"Dish00011", false},
               {"100000000002X", true},
               {"menuofthedayab", true},
               {"MenuOfTheDayAC", false},
               {"@", true},
               {"`", false},
               {G("套餐a"), true},
               {G("套餐"), false}};
  for (const Case& c : cases) EXPECT_EQ(ini.HasSection(c.name), c.found) << c.name;
}

TEST_F(IniFileTest, MissingFileGivesDefaults) {
  IniFile ini(dir_ / "none.ini");
  EXPECT_EQ(ini.ReadString("A", "b", "z"), "z");
  EXPECT_EQ(ini.ReadInteger("A", "b", 3), 3);
}

TEST_F(IniFileTest, WriteKeepsEveryOtherLine) {
  const auto path = Write("; keep me\r\n[A]\r\nk=1\r\nother=2\r\n\r\n[B]\r\nz=9\r\n");
  IniFile ini(path);
  // A present key is rewritten with the key spelled as now given, a new key goes after the
  // section's last key and before the blank line, and a new section goes at the end.
  ini.WriteString("a", "K", "new");
  ini.WriteString("A", "added", "x");
  ini.WriteString("C", "c", "3");
  EXPECT_EQ(ReadFile(path).value(),
            "; keep me\r\n[A]\r\nK=new\r\nother=2\r\nadded=x\r\n\r\n[B]\r\nz=9\r\n[C]\r\nc=3\r\n");
  IniFile again(path);
  EXPECT_EQ(again.ReadString("C", "c"), "3");
  // The same object still finds B after the write moved its lines down.
  EXPECT_EQ(ini.ReadString("B", "z"), "9") << "sections found after lines moved";
  ini.DeleteKey("A", "other");
  EXPECT_FALSE(IniFile(path).HasKey("A", "other"));
  // The object opened before DeleteKey still reads the section it wrote itself.
  EXPECT_EQ(ini.ReadString("c", "C"), "3");
}

TEST_F(IniFileTest, ReadIntegerTakesLeadingDigits) {
  // Bare LF line ends work too: 12ab gives 12, a value without digits gives the default, and a
  // leading minus is kept.
  IniFile ini(Write("[S]\nn=12ab\nm=ab\nneg=-4\n"));
  EXPECT_EQ(ini.ReadInteger("S", "n", 0), 12);
  EXPECT_EQ(ini.ReadInteger("S", "m", 7), 7);
  EXPECT_EQ(ini.ReadInteger("S", "neg", 0), -4);
}

}  // namespace
}  // namespace orvanta::platform
