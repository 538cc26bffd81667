/*
 * Tests DeleteLeftoverFiles, which removes the regular files directly in the program folder whose
 * names begin with Del and end with .MB, in any letter case, and returns how many it removed.
 */
#include "radiohub/service/leftover_files.h"

#include <gtest/gtest.h>

#include "support/temp_folder.h"

namespace orvanta::radiohub::service {
namespace {

// Del.MB counts as well, so the part between Del and .MB may be empty, while a prefix, a longer
// suffix or a misspelt Del keeps the file.
TEST(LeftoverFiles, OnlyFilesNamedDelStarDotMbGoInAnyLetterCase) {
  orvanta::testing::TempFolder home;
  struct Case {
    const char* name;
    bool removed;
  } cases[] = {
      {"Del1.MB", true},       {"del2.mb", true},      {"DELETED.Mb", true}, {"Del.MB", true},
      {"xDel1.MB", false},     {"Del1.MB.txt", false}, {"Del1.MBX", false},  {"De1.MB", false},
      {"radiohub.dat", false}, {"Del1.M", false},
  };
  for (const Case& c : cases) home.Write(c.name, "x");
  home.Write("Del9.MB/inside.txt", "a folder of that name stays");
  home.Write("TXT/Del3.MB", "only the program folder itself");

  // The 4 counts only the four files marked true, not the folder named Del9.MB or the match inside
  // the TXT subfolder.
  EXPECT_EQ(DeleteLeftoverFiles(home.Path()), 4u);
  for (const Case& c : cases) {
    EXPECT_EQ(std::filesystem::exists(home / c.name), !c.removed) << c.name;
  }
  EXPECT_TRUE(std::filesystem::exists(home / "Del9.MB" / "inside.txt"));
  EXPECT_TRUE(std::filesystem::exists(home / "TXT" / "Del3.MB"));
  // A folder that is not there: nothing to do, and no error.
  EXPECT_EQ(DeleteLeftoverFiles(home / "missing"), 0u);
}

}  // namespace
}  // namespace orvanta::radiohub::service
