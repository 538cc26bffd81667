/*
 * Tests the pad menu list and dish files in a temporary home folder. AddPadMenu appends a
 * fixed-width line to the menu list and creates an empty dish file for the id. ReadPadMenus reads
 * that list back. RemovePadMenu drops the first list line of a menu together with its dish file.
 * WritePadMenuDishes and ReadPadMenuDishes keep one dish identifier per CRLF line. An id that
 * could leave the txt folder, or that already has a dish file, is refused with EPadMenu before
 * anything is written.
 */
#include "waiterhub/padmenu/pad_menu_files.h"

#include <gtest/gtest.h>

#include "platform/files.h"
#include "support/gbk.h"
#include "support/temp_folder.h"

namespace orvanta::waiterhub::padmenu {
namespace {

using orvanta::testing::G;

class PadMenuFilesTest : public ::testing::Test {
 protected:
  std::string Read(const char* name) { return platform::ReadFile(home_ / name).value_or("<none>"); }
  orvanta::testing::TempFolder home_;
};

TEST_F(PadMenuFilesTest, AddWritesTheListLineAndAnEmptyDishFile) {
  AddPadMenu(home_.Path(), "12", G("午市菜谱"));
  AddPadMenu(home_.Path(), " 7 ", G("一二三四五六七八九十多"));  // the name is cut at 10 bytes
  // The id column is five wide ("12" plus three blanks). The name is padded with blanks to ten
  // bytes, and the id " 7 " is trimmed to "7".
  EXPECT_EQ(Read("txt/菜谱表.TXT"),
            "12   " + G("午市菜谱") + "  \r\n" + "7    " + G("一二三四五") + "\r\n");
  EXPECT_EQ(Read("txt/菜谱12.TXT"), "");
  EXPECT_EQ(Read("txt/菜谱7.TXT"), "");
  const auto menus = ReadPadMenus(home_.Path());
  ASSERT_EQ(menus.size(), 2u);
  EXPECT_EQ(menus[0].id, "12");
  EXPECT_EQ(menus[0].name, G("午市菜谱"));
}

TEST_F(PadMenuFilesTest, AnExistingMenuFileRefusesTheMenuAndChangesNothing) {
  home_.Write("txt/菜谱表.TXT", "3    A\r\n");
  home_.Write("txt/菜谱9.TXT", "01001\r\n");
  try {
    AddPadMenu(home_.Path(), "9", "X");
    FAIL() << "no refusal";
  } catch (const EPadMenu& e) {
    // The refusal text ends with the id that was refused.
    EXPECT_EQ(std::string(e.what()), G("菜谱已存在！") + "9");
  }
  EXPECT_EQ(Read("txt/菜谱表.TXT"), "3    A\r\n");
  EXPECT_EQ(Read("txt/菜谱9.TXT"), "01001\r\n");
}

TEST_F(PadMenuFilesTest, IdsThatWouldLeaveTheTxtFolderAreRefused) {
  for (const std::string& id :
       std::vector<std::string>{"../x", "a/b", "a\\b", "..", std::string("a\0b", 3)}) {
    EXPECT_THROW(AddPadMenu(home_.Path(), id, "X"), EPadMenu) << id;
    EXPECT_THROW(WritePadMenuDishes(home_.Path(), id, {"1"}), EPadMenu) << id;
  }
  // No refused id creates the list file or writes outside the txt folder.
  EXPECT_FALSE(std::filesystem::exists(home_ / "txt/菜谱表.TXT"));
  EXPECT_FALSE(std::filesystem::exists(home_ / "x.TXT"));
}

TEST_F(PadMenuFilesTest, RemoveTakesTheFirstLineOfTheMenuAndItsDishFileOnly) {
  // Menu 2 has two list lines, and only the first is removed. The other lines keep their padding
  // exactly as written.
  const std::string list = "1    A         \r\n2    B\r\n2    C\r\n";
  home_.Write("txt/菜谱表.TXT", list);
  home_.Write("txt/菜谱2.TXT", "01001\r\n");
  home_.Write("txt/类别菜谱2.TXT", "0901" + G("凉菜") + "      0901\r\n");
  EXPECT_TRUE(RemovePadMenu(home_.Path(), "2"));
  EXPECT_EQ(Read("txt/菜谱表.TXT"), "1    A         \r\n2    C\r\n");
  EXPECT_FALSE(std::filesystem::exists(home_ / "txt/菜谱2.TXT"));
  // The category file of the same id is left in place.
  EXPECT_TRUE(std::filesystem::exists(home_ / "txt/类别菜谱2.TXT"));
  // An id that is not in the list returns false.
  EXPECT_FALSE(RemovePadMenu(home_.Path(), "5"));
}

TEST_F(PadMenuFilesTest, DishListsAreOneIdentifierALine) {
  WritePadMenuDishes(home_.Path(), "4", {"01001", "02001"});
  EXPECT_EQ(Read("txt/菜谱4.TXT"), "01001\r\n02001\r\n");
  EXPECT_EQ(ReadPadMenuDishes(home_.Path(), "4"), (std::vector<std::string>{"01001", "02001"}));
  // A menu without a dish file reads as an empty list.
  EXPECT_TRUE(ReadPadMenuDishes(home_.Path(), "5").empty());
}

}  // namespace
}  // namespace orvanta::waiterhub::padmenu
