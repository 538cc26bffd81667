// A writer killed with SIGKILL at any moment leaves a sound database and sound backups.
#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <thread>

#include "shoplink/store/local_store.h"
#include "shoplink/store/schema.h"
#include "shoplink/support/store_fixture.h"
#include "shoplink/support/writer_process.h"
#include "support/temp_folder.h"

namespace orvanta::shoplink::store {
namespace {

using testing::IntegrityOf;

void KillAfterAWhile(e2e::ChildProcess& writer, std::mt19937& random) {
  std::this_thread::sleep_for(
      std::chrono::milliseconds(std::uniform_int_distribution<int>(1, 150)(random)));
  ASSERT_TRUE(writer.Running()) << writer.Output();
  writer.Finish();  // SIGKILL to the writer's process group
}

// Every order is whole: its row and all five of its lines, or nothing.
void ExpectWholeOrders(const std::filesystem::path& file) {
  Database db(file);
  if (!TableExists(db, "ORDERFORM")) return;  // the copy taken before the schema existed
  Query partial = db.Prepare(
      "SELECT count(*) FROM ORDERFORM F WHERE (SELECT count(*) FROM ORDERITEMS I "
      "WHERE I.ORDERID = F.UID) <> 5");
  ASSERT_TRUE(partial.Step());
  EXPECT_EQ(partial.Int(0), 0) << file;
  Query orphans = db.Prepare(
      "SELECT count(*) FROM ORDERITEMS WHERE ORDERID NOT IN (SELECT UID FROM ORDERFORM)");
  ASSERT_TRUE(orphans.Step());
  EXPECT_EQ(orphans.Int(0), 0) << file;
}

TEST(KillTest, OrdersSurviveAWriterKilledMidWrite) {
  orvanta::testing::TempFolder folder;
  std::mt19937 random(20261213);
  std::int64_t before = 0;
  for (int round = 0; round < 6; ++round) {
    auto writer = testing::StartWriter(folder.Path(), "orders", round * 100000);
    ASSERT_TRUE(writer);
    KillAfterAWhile(*writer, random);
    const auto file = folder / "vuveri.db";
    // Opening rolls back what the killed writer left half done.
    EXPECT_EQ(IntegrityOf(file), "ok") << "round " << round;
    ExpectWholeOrders(file);
    Database db(file);
    Query count = db.Prepare("SELECT count(*) FROM ORDERFORM");
    count.Step();
    EXPECT_GT(count.Int(0), before) << "round " << round;
    before = count.Int(0);
  }
}

TEST(KillTest, BackupsSurviveAWriterKilledMidCopy) {
  orvanta::testing::TempFolder folder;
  std::mt19937 random(1312);
  for (int round = 0; round < 4; ++round) {
    auto writer = testing::StartWriter(folder.Path(), "backups", round * 1000);
    ASSERT_TRUE(writer);
    KillAfterAWhile(*writer, random);
  }
  EXPECT_EQ(IntegrityOf(folder / "vuveri.db"), "ok");
  int backups = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder / "dbbackup")) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with(".")) continue;  // a copy cut off by the kill, under its temporary name
    ++backups;
    EXPECT_EQ(IntegrityOf(entry.path()), "ok") << name;
    ExpectWholeOrders(entry.path());
  }
  EXPECT_GT(backups, 4 * 20);
}

}  // namespace
}  // namespace orvanta::shoplink::store
