/*
 * Checks AppendLogLine: CRLF after each line, parent folders created, empty lines refused, and a
 * bare file name sent to the monthly log under the program folder.
 */
#include "text/log_file.h"

#include <gtest/gtest.h>

#include "platform/files.h"
#include "platform/program_folder.h"
#include "support/temp_folder.h"

namespace orvanta::text {
namespace {

TEST(AppendLogLine, AppendsWithLineEndsAndCreatesFolders) {
  testing::TempFolder dir;
  const auto file = dir / "deep/folder/app.log";
  EXPECT_TRUE(AppendLogLine(file, "first"));
  EXPECT_TRUE(AppendLogLine(file, "second"));
  // An empty line returns false and writes nothing, as the file content below shows.
  EXPECT_FALSE(AppendLogLine(file, ""));
  EXPECT_EQ(platform::ReadFile(file).value_or(""), "first\r\nsecond\r\n");
}

TEST(AppendLogLine, BareNameGoesToTheMonthlyLogOfTheProgramFolder) {
  testing::TempFolder dir;
  const auto saved = platform::ProgramFolder();
  platform::SetProgramFolder(dir.Path());
  EXPECT_TRUE(AppendLogLine("ignored.log", "hello"));
  const auto path = MonthlyLogPath();
  // Restored straight after use, so the later checks and other tests see the saved folder.
  platform::SetProgramFolder(saved);
  EXPECT_EQ(path.parent_path(), dir / "Log");
  EXPECT_EQ(platform::ReadFile(path).value_or(""), "hello\r\n");
}

}  // namespace
}  // namespace orvanta::text
