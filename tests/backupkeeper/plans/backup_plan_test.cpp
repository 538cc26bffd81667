// The plan's time of day, its folder's separator and the names of its backup files.
#include "backupkeeper/plans/backup_plan.h"

#include <gtest/gtest.h>

namespace orvanta::backupkeeper::plans {
namespace {

TEST(PlanTimeTest, ReadsTimesOfDayAndRefusesTheRest) {
  EXPECT_EQ(ParsePlanTime("23:59:59"), (PlanTime{23, 59, 59}));
  // A single-digit hour is accepted, but all three fields must be there and each must be in range.
  EXPECT_EQ(ParsePlanTime("7:05:00"), (PlanTime{7, 5, 0}));
  for (const char* bad : {"99:00:00", "24:00:00", "12:60:00", "12:00:60", "12:00", "", "1a:00:00",
                          "12:00:00:00", "-1:00:00", "123:00:00"}) {
    EXPECT_FALSE(ParsePlanTime(bad)) << bad;
  }
  // Every field is zero-padded to two digits.
  EXPECT_EQ(PlanTimeText({3, 4, 5}), "03:04:05");
}

TEST(FolderTest, EndsWithOneSeparatorAndTheRootStaysTheRoot) {
  EXPECT_EQ(WithTrailingSeparator("/srv/backup"), "/srv/backup/");
  EXPECT_EQ(WithTrailingSeparator("/srv/backup/"), "/srv/backup/");
  // Any run of trailing separators collapses to one, and "//" collapses to the root "/".
  EXPECT_EQ(WithTrailingSeparator("/srv/backup//"), "/srv/backup/");
  EXPECT_EQ(WithTrailingSeparator("/"), "/");
  EXPECT_EQ(WithTrailingSeparator("//"), "/");
}

TEST(BackupFileTest, NamedByYearMonthAndDaySoNextMonthDoesNotReplaceThisMonth) {
  const platform::LocalTime december{2026, 12, 13, 23, 59, 59, 0};
  const platform::LocalTime january{2027, 1, 13, 23, 59, 59, 0};
  // Folder, database, then yymmdd, a space and hhmmss, with no separator between the database and
  // the date.
  EXPECT_EQ(BackupFilePath("/srv/b/", "vemarv7_demo", december),
            "/srv/b/vemarv7_demo261213 235959");
  EXPECT_EQ(BackupFilePath("/", "vemarv7_demo", december), "/vemarv7_demo261213 235959");
  const platform::LocalTime november{2026, 11, 13, 23, 59, 59, 0};
  // The month and the year are both in the name, so a backup a month or a year later never has the
  // same path.
  EXPECT_NE(BackupFilePath("/b/", "x", december), BackupFilePath("/b/", "x", november));
  EXPECT_NE(BackupFilePath("/b/", "x", december), BackupFilePath("/b/", "x", january));
}

TEST(BackupFileTest, CloudCopyKeepsOneSeparator) {
  const platform::LocalTime at{2026, 12, 13, 8, 0, 1, 0};
  // The cloud copy uses a four-digit year with dashes, and adds a separator only when the folder
  // lacks one.
  EXPECT_EQ(CloudCopyPath("/cloud", "db", at), "/cloud/db2026-12-13 080001");
  EXPECT_EQ(CloudCopyPath("/cloud/", "db", at), "/cloud/db2026-12-13 080001");
}

TEST(ProposedNameTest, DatabaseDateAndNumber) {
  EXPECT_EQ(ProposedPlanName("vemarv7_demo", {2026, 12, 13, 8, 0, 1, 0}, 1234),
            "vemarv7_demo_2026-12-13_1234");
}

}  // namespace
}  // namespace orvanta::backupkeeper::plans
