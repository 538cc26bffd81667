// The statements sent to SQL Server: the plan table as the front desk's tools know it, and a
// BACKUP whose database and path cannot change what the statement does.
#include "backupkeeper/database/sql_server_dialect.h"

#include <gtest/gtest.h>

namespace orvanta::backupkeeper::database {
namespace {

TEST(SqlServerDialectTest, PlanTableAsTheFrontDeskToolsMadeIt) {
  EXPECT_STREQ(SqlServerDialect::kCreatePlanTable,
               "create table backup_plan(bId int identity,bname varchar(30) primary key,bpath "
               "varchar(50),bctype  char(1),bdtype char(1),bddate varchar(5),bkname "
               "varchar(10),bbacktime datetime,bbackname varchar(20),bctime datetime)");
}

TEST(SqlServerDialectTest, ValuesAreBoundNotSpliced) {
  for (const char* statement : {SqlServerDialect::kFindPlan, SqlServerDialect::kInsertPlan,
                                SqlServerDialect::kDeletePlan}) {
    EXPECT_NE(std::string(statement).find('?'), std::string::npos) << statement;
    EXPECT_EQ(std::string(statement).find('\''), std::string::npos) << statement;
  }
}

TEST(SqlServerDialectTest, BackupQuotesTheDatabaseAndDoublesThePathsQuotes) {
  EXPECT_EQ(
      SqlServerDialect::BackupStatement("vemarv7_demo", "/srv/b/vemarv7_demo261213 020000"),
      "BACKUP DATABASE [vemarv7_demo] TO DISK = N'/srv/b/vemarv7_demo261213 020000' WITH INIT");
  EXPECT_EQ(SqlServerDialect::BackupStatement("db", "/srv/it's/x"),
            "BACKUP DATABASE [db] TO DISK = N'/srv/it''s/x' WITH INIT");
  for (const char* bad : {"", "a]b", "db; drop database x", "1db", "d b", "x'", "数据库"}) {
    EXPECT_FALSE(SqlServerDialect::BackupStatement(bad, "/x")) << bad;
  }
}

}  // namespace
}  // namespace orvanta::backupkeeper::database
