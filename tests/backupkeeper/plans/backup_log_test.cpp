// The log file: whole lines appended in GBK, two writers keeping each other's lines, clearing.
#include "backupkeeper/plans/backup_log.h"

#include <gtest/gtest.h>

#include <thread>

#include "platform/files.h"
#include "support/temp_folder.h"
#include "text/codec.h"

namespace orvanta::backupkeeper::plans {
namespace {

// The stamp used by every entry in these tests, so the expected lines are fixed.
const platform::LocalTime kAt{2026, 12, 13, 2, 0, 0, 0};

TEST(BackupLogTest, EntriesAreDateTimeThenWhatThenSubject) {
  testing::TempFolder home;
  BackupLog log(home.Path());
  // Ensure creates the log file in the 日志 subfolder before anything is appended. An empty file has
  // no lines.
  log.Ensure();
  EXPECT_TRUE(std::filesystem::exists(home.Path() / "日志" / "backup_log.txt"));
  EXPECT_TRUE(log.Lines().empty());
  EXPECT_EQ(log.Append(kAt, kBackedUp, "vemarv7_demo"),
            "2026-12-13 02:00:00成功备份数据库：vemarv7_demo");
  // Each CR and LF in the detail becomes a space, and two spaces separate the subject from the
  // detail, giving "wanlov5_x  Login failed  for user".
  log.Append(kAt, kBackupFailed, "wanlov5_x", "Login failed\r\nfor user");
  const auto bytes = platform::ReadFile(log.Path()).value();
  // The file holds GBK bytes with a CRLF after each entry, while Lines gives them back as UTF-8
  // without the line ends.
  EXPECT_EQ(bytes, text::Utf8ToGbk(
                       "2026-12-13 02:00:00成功备份数据库：vemarv7_demo\r\n"
                       "2026-12-13 02:00:00备份失败数据库：wanlov5_x  Login failed  for user\r\n"));
  EXPECT_EQ(log.Lines().size(), 2u);
  EXPECT_EQ(log.Lines()[1], "2026-12-13 02:00:00备份失败数据库：wanlov5_x  Login failed  for user");
  log.Clear();
  EXPECT_TRUE(log.Lines().empty());
}

// Two threads, each with its own BackupLog on the same folder, append 200 entries each. 400 lines,
// each with an intact prefix, show that no line was lost or interleaved.
TEST(BackupLogTest, TwoWritersLoseNoLine) {
  testing::TempFolder home;
  auto write = [&](const char* who) {
    BackupLog log(home.Path());
    for (int i = 0; i < 200; ++i) log.Append(kAt, kPlanCreated, who + std::to_string(i));
  };
  std::thread window(write, "window");
  std::thread service(write, "service");
  window.join();
  service.join();
  const auto lines = BackupLog(home.Path()).Lines();
  ASSERT_EQ(lines.size(), 400u);
  for (const auto& line : lines)
    EXPECT_TRUE(line.starts_with("2026-12-13 02:00:00创建备份计划:")) << line;
}

TEST(BackupLogTest, AnEntryIsCutToOneLineOfBoundedSize) {
  testing::TempFolder home;
  BackupLog log(home.Path());
  // A 5000-byte detail is cut so the entry stays within 1024 bytes, and it is still exactly one
  // line.
  const std::string entry = log.Append(kAt, kBackupFailed, "db", std::string(5000, 'x'));
  EXPECT_LE(entry.size(), 1024u);
  EXPECT_EQ(log.Lines().size(), 1u);
}

}  // namespace
}  // namespace orvanta::backupkeeper::plans
