/*
 * Tests ResolveName, which maps a name written with backslashes or slashes onto a folder's files.
 * Existing components take the spelling on disk, whatever the case given, and missing ones keep
 * the spelling given. An exact spelling wins over a match that only ignores case.
 */
#include "platform/file_names.h"

#include <gtest/gtest.h>

#include "support/temp_folder.h"

namespace orvanta::platform {
namespace {

TEST(ResolveName, MatchesExistingComponentsWithoutCase) {
  testing::TempFolder dir;
  dir.Write("txt/r1.txt", "x");
  EXPECT_EQ(ResolveName(dir.Path(), "TXT\\R1.TXT"), dir / "txt/r1.txt");
  EXPECT_EQ(ResolveName(dir.Path(), "txt/R1.txt"), dir / "txt/r1.txt");
}

TEST(ResolveName, MissingComponentsKeepTheWrittenSpelling) {
  testing::TempFolder dir;
  dir.Write("txt/a", "");
  // txt exists, so it takes the lower case on disk, while T1.TXT does not exist and stays as
  // written.
  EXPECT_EQ(ResolveName(dir.Path(), "TXT\\T1.TXT"), dir / "txt/T1.TXT");
  EXPECT_EQ(ResolveName(dir.Path(), "Log\\x.log"), dir / "Log/x.log");
}

TEST(ResolveName, PrefersTheExactSpelling) {
  testing::TempFolder dir;
  dir.Write("A.txt", "1");
  dir.Write("a.txt", "2");
  EXPECT_EQ(ResolveName(dir.Path(), "a.txt"), dir / "a.txt");
  EXPECT_EQ(ResolveName(dir.Path(), "A.txt"), dir / "A.txt");
}

}  // namespace
}  // namespace orvanta::platform
