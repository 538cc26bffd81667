/*
 * Backup tests on a StoreFixture store whose clock is the fixture's now_. Each test sets now_
 * first, because the hour it gives names the copy that BackupDatabase makes. A copy for an hour
 * that already has one is skipped. A failed copy is reported in the outcome and the log, and the
 * store stays usable. Temporary copies whose process id names no running process are removed. The
 * last test checks that copies taken while another process commits hold only whole transactions.
 */
#include "shoplink/store/backup.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "shoplink/support/store_fixture.h"
#include "shoplink/support/writer_process.h"

namespace orvanta::shoplink::store {
namespace {

using testing::At;
using testing::IntegrityOf;
using testing::StoreFixture;

class BackupTest : public StoreFixture {
 protected:
  // The 09 copy on 2026-12-13, the hour that start-up already copied; 10:00 would name ..._10.
  std::filesystem::path HourFile() const { return folder_ / "dbbackup" / "vuveri_20261213_09"; }

  void AddOrder(const std::string& id) {
    // Binds only ORDERID, so every other ORDERFORM column must have a default or accept NULL.
    Query insert = Db().Prepare("INSERT INTO ORDERFORM(ORDERID) VALUES(@ID)");
    insert.Bind("@ID", id).Execute();
  }

  // Opens its own connection on a copy, so the count never goes through the store's connection.
  static int Orders(const std::filesystem::path& file) {
    Database db(file);
    Query count = db.Prepare("SELECT count(*) FROM ORDERFORM");
    count.Step();
    return static_cast<int>(count.Int(0));
  }
};

TEST_F(BackupTest, OneCopyPerClockHour) {
  // Start-up made this hour's copy before the schema existed: an empty database.
  ASSERT_TRUE(std::filesystem::exists(HourFile()));
  EXPECT_EQ(IntegrityOf(HourFile()), "ok");
  const auto firstCopy = platform::ReadFile(HourFile());

  AddOrder("A1");
  // 09:59 is still hour 09, so the existing copy is left alone; the byte comparison below proves
  // that A1 did not reach it.
  now_ = At(2026, 12, 13, 9, 59);
  EXPECT_EQ(BackupDatabase(Store(), false).kind, BackupOutcome::kAlreadyThere);
  EXPECT_EQ(platform::ReadFile(HourFile()), firstCopy);

  // The first minute of hour 10 needs a new file, and that copy must include A1.
  now_ = At(2026, 12, 13, 10, 0);
  const BackupOutcome next = BackupDatabase(Store(), false);
  EXPECT_EQ(next.kind, BackupOutcome::kMade);
  EXPECT_EQ(next.file, folder_ / "dbbackup" / "vuveri_20261213_10");
  EXPECT_EQ(IntegrityOf(next.file), "ok");
  EXPECT_EQ(Orders(next.file), 1);
  // No temporary copy is left behind.
  int files = 0;
  // Exactly the 09 and 10 copies; a leftover temporary file would make the count 3.
  for ([[maybe_unused]] const auto& entry :
       std::filesystem::directory_iterator(folder_ / "dbbackup")) {
    ++files;
  }
  EXPECT_EQ(files, 2);
}

TEST_F(BackupTest, RecreateEmptiesTheDatabaseAfterTheCopy) {
  AddOrder("A1");
  now_ = At(2026, 12, 13, 11);
  // true asks for the database to be emptied after the copy; the copy still holds A1, while the
  // live ORDERFORM is dropped until the schema script runs again.
  const BackupOutcome outcome = BackupDatabase(Store(), true);
  EXPECT_EQ(outcome.kind, BackupOutcome::kMade);
  EXPECT_EQ(Orders(outcome.file), 1);
  EXPECT_FALSE(TableExists(Db(), "ORDERFORM"));
  RunSchemaScript(Db(), SchemaScript());
  EXPECT_EQ(Scalar("SELECT count(*) FROM ORDERFORM"), "0");
}

TEST_F(BackupTest, AFailedCopyIsLoggedAndTheProgramGoesOn) {
  std::filesystem::remove_all(folder_ / "dbbackup");
  // A plain file named dbbackup makes the copy fail without an exception.
  folder_.Write("dbbackup", "a file where the folder should be");
  now_ = At(2026, 12, 13, 12);
  const BackupOutcome outcome = BackupDatabase(Store(), false);
  EXPECT_EQ(outcome.kind, BackupOutcome::kFailed);
  EXPECT_FALSE(outcome.error.empty());
  // The log line carries the now_ time, 12:00:00.
  EXPECT_NE(LogText().find("2026-12-13 12:00:00 database backup failed: "), std::string::npos)
      << LogText();
  // The database must still take writes after the failure.
  AddOrder("A1");
  EXPECT_EQ(Scalar("SELECT count(*) FROM ORDERFORM"), "1");
}

TEST_F(BackupTest, CopiesOfDeadProcessesAreRemoved) {
  // The child exits at once and waitpid reaps it, so its pid names a process that has ended.
  const pid_t child = fork();
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);  // its pid is free now
  // Temporary copies are named dot, hourly name, pid, ".partial"; the journal beside one must go
  // with it.
  const std::string abandoned = ".vuveri_20261213_08." + std::to_string(child) + ".partial";
  folder_.Write("dbbackup/" + abandoned, "half a copy");
  folder_.Write("dbbackup/" + abandoned + "-journal", "its journal");
  // Carries this test's own pid, so it counts as a copy in progress and must stay.
  const std::string alive = ".vuveri_20261213_08." + std::to_string(getpid()) + ".partial";
  folder_.Write("dbbackup/" + alive, "a copy in progress");
  now_ = At(2026, 12, 13, 13);
  BackupDatabase(Store(), false);
  EXPECT_FALSE(std::filesystem::exists(folder_ / "dbbackup" / abandoned));
  EXPECT_FALSE(std::filesystem::exists(folder_ / "dbbackup" / (abandoned + "-journal")));
  EXPECT_TRUE(std::filesystem::exists(folder_ / "dbbackup" / alive));
}

// Another process writes pairs of rows in transactions as fast as it can while copies are
// taken: every copy is a sound database holding whole transactions only.
TEST_F(BackupTest, CopiesTakenWhileAnotherProcessWritesAreWhole) {
  auto writer = testing::StartWriter(folder_.Path(), "pairs");
  ASSERT_TRUE(writer);
  std::int64_t lastRows = 0;
  for (int i = 0; i < 8; ++i) {
    const auto target = folder_ / ("copy" + std::to_string(i) + ".db");
    try {
      // A failure is recorded and the loop goes on, so the other copies are still checked.
      CopyDatabase(Db(), target);
    } catch (const DatabaseError& e) {
      ADD_FAILURE() << "copy " << i << ": " << e.what();
      continue;
    }
    EXPECT_EQ(IntegrityOf(target), "ok");
    Database copy(target);
    // First column: OPERATORSN groups whose size is not 2, where any group means a split pair;
    // second column: total rows.
    Query halves = copy.Prepare(
        "SELECT count(*), (SELECT count(*) FROM ORDERFORM) FROM (SELECT OPERATORSN FROM ORDERFORM "
        "GROUP BY OPERATORSN HAVING count(*) <> 2)");
    ASSERT_TRUE(halves.Step());
    EXPECT_EQ(halves.Int(0), 0) << "a transaction split in copy " << i;
    // Each copy holds at least as many rows as the previous one.
    EXPECT_GE(halves.Int(1), lastRows);
    lastRows = halves.Int(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_TRUE(writer->Running()) << writer->Output();
  writer->Finish();
  // More than 40 rows shows that the writer kept committing while the copies were taken.
  EXPECT_GT(lastRows, 40);
  EXPECT_EQ(IntegrityOf(Store().DatabaseFile()), "ok");
}

}  // namespace
}  // namespace orvanta::shoplink::store
