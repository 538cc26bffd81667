// dbserver-sim as backupkeeper meets it: the real FreeTDS ODBC driver through unixODBC, on
// loopback, sending the statements backupkeeper sends.
#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "odbc_client.h"
#include "platform/files.h"
#include "sim_process.h"
#include "support/temp_folder.h"

namespace dbserver_sim::testing {
namespace {

// The login a client sends unless a test names another. The login test shows that a server started
// with --user and --password refuses it, and the next test shows that a server started without
// them accepts it.
constexpr char kUser[] = "trnlux";
constexpr char kPassword[] = "qv_mirt";
// bId is an identity and bname the primary key. The tests rely on both: ids count up from 1 in
// insertion order, and a second row with a taken bname is refused.
constexpr char kCreatePlanTable[] =
    "create table backup_plan(bId int identity,bname varchar(30) primary key,bpath "
    "varchar(50),bctype  char(1),bdtype char(1),bddate varchar(5),bkname varchar(10),bbacktime "
    "datetime,bbackname varchar(20),bctime datetime)";
// The eight placeholders take Plan's values in order. bId and bctype are not in the column list,
// so the server numbers bId itself and bctype reads back as NULL.
constexpr char kInsertPlan[] =
    "insert into backup_plan (bname,bpath,bdtype,bddate,bkname,bbacktime,bbackname,bctime) "
    "values (?,?,?,?,?,?,?,?)";

// Each test gets its own temporary folder for the servers' output files and for backup files.
// starts_ numbers the output files, so the servers of one test never share a file.
class DbServerSimTest : public ::testing::Test {
 protected:
  // Runs before any client exists, so that a freetds.conf or TDS* variables on the machine can't
  // override the port, host or protocol version that the connection strings ask for.
  void SetUp() override { IsolateFreeTds(); }

  std::unique_ptr<SimProcess> Start(std::vector<std::string> args) {
    // The outputs are named sim1.out, sim2.out and so on in the test's folder. SimProcess adds
    // --port 0 and does not return until the server has printed its port; it throws if that takes
    // more than ten seconds.
    return std::make_unique<SimProcess>(args,
                                        folder_ / ("sim" + std::to_string(++starts_) + ".out"));
  }

  // A client logged in as the front desk's programs log in.
  std::unique_ptr<OdbcClient> Connect(const SimProcess& sim, const std::string& database = "") {
    // A new client per call, so each connection the test opens is independent; the server's
    // per-connection counts, as with --drop-after, start afresh.
    auto client = std::make_unique<OdbcClient>();
    const OdbcOutcome login =
        client->Connect(OdbcClient::ConnectionString(sim.Port(), kUser, kPassword, database));
    // A failed login is a non-fatal failure and the unconnected client is still returned. Later
    // Execute calls then fail on their own and report their own messages.
    EXPECT_TRUE(login.ok) << login.message;
    return client;
  }

  // The values line up with kInsertPlan's columns: the name, the path, bdtype "1", bddate "30",
  // bkname, `at` as bbacktime, `database` as bbackname and a fixed bctime. Only the name, the time
  // and the database vary between tests.
  static std::vector<OdbcParameter> Plan(const std::string& name, const std::string& database,
                                         Timestamp at) {
    return {name,
            std::string("/backups/"),
            std::string("1"),
            std::string("30"),
            std::string("bat"),
            at,
            database,
            Timestamp{2026, 12, 13, 9, 0, 0}};
  }

  orvanta::testing::TempFolder folder_;
  int starts_ = 0;
};

// A server with --user front --password s3cret checks each login. "FRONT" is accepted, so the user
// name is compared without regard to case. "S3CRET" is refused, so the password must match
// exactly. The default login and an empty password are refused too.
TEST_F(DbServerSimTest, LoginIsCheckedAgainstTheConfiguredUserAndPassword) {
  auto sim = Start({"--database", "vemarv7_demo", "--user", "front", "--password", "s3cret"});
  struct Case {
    std::string user, password;
    bool accepted;
  };
  for (const Case& c : {Case{"front", "s3cret", true}, Case{"front", "wrong", false},
                        Case{"trnlux", "qv_mirt", false}, Case{"FRONT", "s3cret", true},
                        Case{"front", "S3CRET", false}, Case{"front", "", false}}) {
    OdbcClient client;
    const OdbcOutcome login =
        client.Connect(OdbcClient::ConnectionString(sim->Port(), c.user, c.password));
    EXPECT_EQ(login.ok, c.accepted) << c.user << "/" << c.password << ": " << login.message;
    if (!c.accepted) {
      // Every refusal, whatever its cause, is expected to carry native error 18456 and a message
      // naming the user exactly as the client sent it.
      EXPECT_EQ(login.nativeError, 18456) << login.message;
      EXPECT_NE(login.message.find("Login failed for user '" + c.user + "'."), std::string::npos)
          << login.message;
    }
  }
}

// Connect on the first server already expects the default login to succeed. --refuse-login on a
// second server turns away that same login with the error number a wrong password gives.
TEST_F(DbServerSimTest, TheFrontDesksLoginIsTheDefaultAndRefuseLoginRefusesIt) {
  auto sim = Start({"--database", "vemarv7_demo"});
  Connect(*sim);
  auto refusing = Start({"--database", "vemarv7_demo", "--refuse-login"});
  OdbcClient client;
  const OdbcOutcome login =
      client.Connect(OdbcClient::ConnectionString(refusing->Port(), kUser, kPassword));
  EXPECT_FALSE(login.ok);
  EXPECT_EQ(login.nativeError, 18456) << login.message;
}

// Follows a backup planner's order of statements: look for the table, create it, insert plans
// directly and prepared, list them, read the due times, read one time by name, then delete a plan.
TEST_F(DbServerSimTest, PlanTableLifeAsBackupkeeperLivesIt) {
  auto sim = Start({"--database", "vemarv7_demo", "--database", "sirnutv5_2024"});
  auto client = Connect(*sim);
  const char* kFindTable =
      "select Name from master..sysobjects where xtype='U'  and name='backup_plan'";
  OdbcOutcome found = client->Execute(kFindTable);
  ASSERT_TRUE(found.ok) << found.message;
  // Even with no table the catalogue query yields one result set with no rows. So the client must
  // tell an empty set apart from no set at all.
  ASSERT_EQ(found.results.size(), 1u);
  EXPECT_TRUE(found.results[0].rows.empty());

  const OdbcOutcome created = client->Execute(kCreatePlanTable);
  ASSERT_TRUE(created.ok) << created.message;
  found = client->Execute(kFindTable);
  ASSERT_EQ(found.results.size(), 1u);
  ASSERT_EQ(found.results[0].rows.size(), 1u);
  EXPECT_EQ(found.results[0].rows[0][0], "backup_plan");
  // Creating the table a second time is refused with native error 2714 and does not replace the
  // table or its rows.
  const OdbcOutcome again = client->Execute(kCreatePlanTable);
  EXPECT_FALSE(again.ok);
  EXPECT_EQ(again.nativeError, 2714) << again.message;

  // Plans go in with bound parameters, directly and prepared.
  OdbcOutcome inserted =
      client->Execute(kInsertPlan, Plan("nightly", "vemarv7_demo", {2026, 12, 13, 23, 59, 59}));
  ASSERT_TRUE(inserted.ok) << inserted.message;
  // rowCount comes from the insert's own row count; one VALUES row gives 1.
  EXPECT_EQ(inserted.rowCount, 1);
  inserted =
      client->Execute(kInsertPlan, Plan("noon", "sirnutv5_2024", {2026, 12, 13, 12, 0, 5}), true);
  ASSERT_TRUE(inserted.ok) << inserted.message;

  const OdbcOutcome list = client->Execute("select * from backup_plan order by bId");
  ASSERT_TRUE(list.ok) << list.message;
  ASSERT_EQ(list.results.size(), 1u);
  const ResultTable& plans = list.results[0];
  // select * gives the columns in their declared order, including the two columns the insert left
  // out.
  EXPECT_EQ(plans.columns,
            (std::vector<std::string>{"bId", "bname", "bpath", "bctype", "bdtype", "bddate",
                                      "bkname", "bbacktime", "bbackname", "bctime"}));
  ASSERT_EQ(plans.rows.size(), 2u);
  // nightly went in first and so got identity 1; noon got 2.
  EXPECT_EQ(plans.rows[0][0], "1");
  EXPECT_EQ(plans.rows[0][1], "nightly");
  EXPECT_EQ(plans.rows[0][3], std::nullopt);  // bctype is never written
  // A datetime column comes back as text with three fractional digits, even though the bound
  // Timestamp had none.
  EXPECT_EQ(plans.rows[0][7], "2026-12-13 23:59:59.000");
  EXPECT_EQ(plans.rows[1][0], "2");
  EXPECT_EQ(plans.rows[1][8], "sirnutv5_2024");

  const OdbcOutcome due = client->Execute(
      "Select   bbackname,CONVERT(varchar(100), bbacktime, 108) as bbacktime,bdtype,bddate  from "
      "backup_plan ");
  ASSERT_TRUE(due.ok) << due.message;
  ASSERT_EQ(due.results.size(), 1u);
  EXPECT_EQ(due.results[0].columns[1], "bbacktime");
  ASSERT_EQ(due.results[0].rows.size(), 2u);
  // Style 108 keeps only hh:mm:ss. With no ORDER BY the rows come in insertion order: nightly's
  // time, then noon's.
  EXPECT_EQ(due.results[0].rows[0][1], "23:59:59");
  EXPECT_EQ(due.results[0].rows[1][1], "12:00:05");

  const OdbcOutcome one = client->Execute(
      "select CONVERT(varchar(100), bbacktime, 108) as bbacktime from backup_plan where bname = ?",
      {std::string("noon")});
  ASSERT_TRUE(one.ok) << one.message;
  ASSERT_EQ(one.results.size(), 1u);
  ASSERT_EQ(one.results[0].rows.size(), 1u);
  EXPECT_EQ(one.results[0].rows[0][0], "12:00:05");

  const OdbcOutcome removed =
      client->Execute("delete from backup_plan where bname = ?", {std::string("nightly")});
  ASSERT_TRUE(removed.ok) << removed.message;
  // The delete counts the one row whose bname is nightly.
  EXPECT_EQ(removed.rowCount, 1);
  const OdbcOutcome left = client->Execute("select bname from backup_plan order by bId");
  ASSERT_EQ(left.results.size(), 1u);
  ASSERT_EQ(left.results[0].rows.size(), 1u);
  EXPECT_EQ(left.results[0].rows[0][0], "noon");
}

// One server, four clients, each on its own protocol version. Every pass inserts a new plan
// prepared, reads it back and checks that a duplicate is refused. n counts the passes and the
// table starts empty, so pass n reads back bId n: plan1 gets 1 and plan4 gets 4.
TEST_F(DbServerSimTest, EveryTdsVersionFromSevenOneOnIsSpoken) {
  auto sim = Start({"--database", "vemarv7_demo"});
  {
    // The table is created in a scope of its own, so this client is destroyed before the
    // per-version clients log in.
    auto client = Connect(*sim);
    ASSERT_TRUE(client->Execute(kCreatePlanTable).ok);
  }
  int n = 0;
  for (const std::string version : {"7.1", "7.2", "7.3", "7.4"}) {
    OdbcClient client;
    const OdbcOutcome login =
        client.Connect(OdbcClient::ConnectionString(sim->Port(), kUser, kPassword, "", version));
    ASSERT_TRUE(login.ok) << version << ": " << login.message;
    const std::string name = "plan" + std::to_string(++n);
    const OdbcOutcome inserted =
        client.Execute(kInsertPlan, Plan(name, "vemarv7_demo", {2026, 12, 13, 10, 20, 30}), true);
    EXPECT_TRUE(inserted.ok) << version << ": " << inserted.message;
    const OdbcOutcome read = client.Execute(
        "select bId, CONVERT(varchar(100), bbacktime, 108) from backup_plan where bname = ?",
        {name});
    ASSERT_EQ(read.results.size(), 1u) << version << ": " << read.message;
    // Expects exactly one row: the id as text and the time in style 108.
    EXPECT_EQ(read.results[0].rows,
              (std::vector<std::vector<Cell>>{{std::to_string(n), "10:20:30"}}))
        << version;
    // The same name again, this time not prepared, must be refused with 2627 on every version.
    const OdbcOutcome refused =
        client.Execute(kInsertPlan, Plan(name, "vemarv7_demo", {2026, 1, 1, 0, 0, 0}));
    EXPECT_EQ(refused.nativeError, 2627) << version << ": " << refused.message;
  }
  // A 7.0 login is expected to fail; together with the loop this marks 7.1 as the lowest version
  // the server speaks.
  OdbcClient old;
  EXPECT_FALSE(
      old.Connect(OdbcClient::ConnectionString(sim->Port(), kUser, kPassword, "", "7.0")).ok);
}

// One plan is stored, then two inserts that break the table's rules are tried. NIGHTLY collides
// with nightly because keys compare without regard to case, and a 31-character name overflows
// varchar(30).
TEST_F(DbServerSimTest, PlansTheServerRefusesAreReportedWithItsErrors) {
  auto sim = Start({"--database", "vemarv7_demo"});
  auto client = Connect(*sim);
  ASSERT_TRUE(client->Execute(kCreatePlanTable).ok);
  ASSERT_TRUE(
      client->Execute(kInsertPlan, Plan("nightly", "vemarv7_demo", {2026, 12, 13, 1, 0, 0})).ok);
  struct Case {
    std::string name;
    long error;
  };
  for (const Case& c : {Case{"NIGHTLY", 2627}, Case{std::string(31, 'x'), 8152}}) {
    const OdbcOutcome refused =
        client->Execute(kInsertPlan, Plan(c.name, "vemarv7_demo", {2026, 12, 13, 1, 0, 0}));
    EXPECT_FALSE(refused.ok) << c.name;
    EXPECT_EQ(refused.nativeError, c.error) << refused.message;
  }
  // Still one row, so neither refused insert left anything behind.
  const OdbcOutcome count = client->Execute("select count(*) from backup_plan");
  ASSERT_EQ(count.results.size(), 1u);
  EXPECT_EQ(count.results[0].rows[0][0], "1");
  // An unknown column and a misspelled keyword fail with different native errors, so a caller can
  // tell them apart.
  const OdbcOutcome unknown = client->Execute("select nothing from backup_plan");
  EXPECT_EQ(unknown.nativeError, 207) << unknown.message;
  const OdbcOutcome garbled = client->Execute("selec * from backup_plan");
  EXPECT_EQ(garbled.nativeError, 102) << garbled.message;
}

TEST_F(DbServerSimTest, SysdatabasesListsTheFrontDesksDatabases) {
  // other_db is configured but matches no pattern. The sirnutv5 and nyrdak8 patterns match no
  // configured database. So only two names come back.
  auto sim =
      Start({"--database", "vemarv7_demo", "--database", "wanlov5_a", "--database", "other_db"});
  auto client = Connect(*sim);
  const OdbcOutcome list = client->Execute(
      "select * from master..sysdatabases where name like 'vemarv7%' or name like'wanlov5%' or "
      "name "
      "like 'sirnutv5%' or name like 'nyrdak8%'");
  ASSERT_TRUE(list.ok) << list.message;
  ASSERT_EQ(list.results.size(), 1u);
  EXPECT_EQ(list.results[0].columns[0], "name");
  std::vector<std::string> names;
  // A NULL name would show as the text NULL, so the comparison fails visibly instead of throwing
  // on an empty optional.
  for (const auto& row : list.results[0].rows) names.push_back(row[0].value_or("NULL"));
  EXPECT_EQ(names, (std::vector<std::string>{"vemarv7_demo", "wanlov5_a"}));
}

// Fills a table with a non-ASCII value, backs the database up and checks the file: a header naming
// the database and the time, then the content.
TEST_F(DbServerSimTest, BackupWritesTheDatabasesNameTimeAndContent) {
  auto sim = Start({"--database", "vemarv7_demo", "--database", "nyrdak8_b"});
  // The login names vemarv7_demo as its database, so the unqualified create table and insert go
  // there and not to master.
  auto client = Connect(*sim, "vemarv7_demo");
  ASSERT_TRUE(
      client->Execute("create table dishes(code varchar(10) primary key, name nvarchar(20))").ok);
  ASSERT_TRUE(client->Execute("insert into dishes values ('02001', N'宫保鸡丁')").ok);
  // The name bracket-quoted, the path with its quote doubled, as backupkeeper sends them.
  const std::filesystem::path file = folder_ / "vemarv7_demo261313 201500's";
  const OdbcOutcome backup =
      client->Execute("Backup Database [vemarv7_demo] to disk='" +
                      (folder_ / "vemarv7_demo261313 201500''s").string() + "'  with init");
  ASSERT_TRUE(backup.ok) << backup.message;
  // The success text reaches the client as a diagnostic, and OdbcClient collects diagnostics into
  // message even when ok is true.
  EXPECT_NE(backup.message.find("BACKUP DATABASE successfully processed"), std::string::npos);
  const std::string written = orvanta::platform::ReadFileOrThrow(file);
  EXPECT_TRUE(written.starts_with("dbserver-sim backup\ndatabase: vemarv7_demo\ntime: 20"))
      << written;
  EXPECT_NE(written.find("宫保鸡丁"), std::string::npos) << written;

  // WITH INIT replaces the file; bound parameters name the database and the file as well.
  const OdbcOutcome again = client->Execute("BACKUP DATABASE ? TO DISK = ? WITH INIT",
                                            {std::string("nyrdak8_b"), file.string()});
  ASSERT_TRUE(again.ok) << again.message;
  const std::string replaced = orvanta::platform::ReadFileOrThrow(file);
  EXPECT_NE(replaced.find("database: nyrdak8_b"), std::string::npos);
  EXPECT_EQ(replaced.find("vemarv7_demo"), std::string::npos) << replaced;
}

TEST_F(DbServerSimTest, FailedBackupsEndWithTheServersErrorsAndWriteNothing) {
  // --fail-backup wanlov5_x fails only that database's backups; vemarv7_demo's still work.
  auto sim = Start(
      {"--database", "vemarv7_demo", "--database", "wanlov5_x", "--fail-backup", "wanlov5_x"});
  auto client = Connect(*sim);
  struct Case {
    std::string statement;
    long firstError;
    std::string file;
  };
  const std::string in = folder_.Path().string();
  // Three failures: the database set to fail, a database that doesn't exist and a folder that
  // doesn't exist. Each starts with its own error number, ends with the same closing message and
  // leaves no file behind.
  for (const Case& c :
       {Case{"BACKUP DATABASE [wanlov5_x] TO DISK='" + in + "/a' WITH INIT", 3201, in + "/a"},
        Case{"BACKUP DATABASE [gone_db] TO DISK='" + in + "/b' WITH INIT", 911, in + "/b"},
        Case{"BACKUP DATABASE [vemarv7_demo] TO DISK='" + in + "/missing/c' WITH INIT", 3201,
             in + "/missing/c"}}) {
    const OdbcOutcome failed = client->Execute(c.statement);
    EXPECT_FALSE(failed.ok) << c.statement;
    EXPECT_EQ(failed.nativeError, c.firstError) << failed.message;
    EXPECT_NE(failed.message.find("BACKUP DATABASE is terminating abnormally."), std::string::npos)
        << failed.message;
    EXPECT_FALSE(std::filesystem::exists(c.file)) << c.file;
  }
  // A healthy database to an existing folder still succeeds after the failures, so a failure
  // doesn't carry over to the next statement on the connection.
  EXPECT_TRUE(
      client->Execute("BACKUP DATABASE [vemarv7_demo] TO DISK='" + in + "/d' WITH INIT").ok);

  // --fail-backup with no name fails the backup of every database.
  auto failingAll = Start({"--database", "vemarv7_demo", "--fail-backup"});
  auto other = Connect(*failingAll);
  EXPECT_EQ(
      other->Execute("BACKUP DATABASE [vemarv7_demo] TO DISK='" + in + "/e' WITH INIT").nativeError,
      3201);
}

TEST_F(DbServerSimTest, DataFolderKeepsPlansAndDatabasesAcrossRestarts) {
  const std::filesystem::path data = folder_ / "data";
  {
    // The server keeps its databases and tables in `data`, which outlives this server because the
    // folder belongs to the test.
    auto sim = Start({"--database", "vemarv7_demo", "--data", data.string()});
    auto client = Connect(*sim);
    ASSERT_TRUE(client->Execute(kCreatePlanTable).ok);
    ASSERT_TRUE(
        client->Execute(kInsertPlan, Plan("nightly", "vemarv7_demo", {2026, 12, 13, 23, 0, 0})).ok);
    // The client is destroyed before SIGTERM, so the server stops with no connection open.
    client.reset();
    sim->Child().Signal(SIGTERM);
    ASSERT_TRUE(sim->Child().WaitFor(std::chrono::seconds(10)));
    // Exit status 0 shows that SIGTERM was handled as an orderly stop.
    EXPECT_EQ(sim->Child().Finish(), 0);
  }
  // Restarted without naming the database: the folder has it.
  auto sim = Start({"--data", data.string()});
  auto client = Connect(*sim);
  const OdbcOutcome plans = client->Execute("select bId, bname, bbacktime from backup_plan");
  ASSERT_TRUE(plans.ok) << plans.message;
  ASSERT_EQ(plans.results.size(), 1u);
  ASSERT_EQ(plans.results[0].rows.size(), 1u);
  EXPECT_EQ(plans.results[0].rows[0][1], "nightly");
  EXPECT_EQ(plans.results[0].rows[0][2], "2026-12-13 23:00:00.000");
  // Inserting after the restart shows the table still takes rows and that its identity counter
  // came back with it.
  ASSERT_TRUE(
      client->Execute(kInsertPlan, Plan("second", "vemarv7_demo", {2026, 12, 13, 1, 0, 0})).ok);
  const OdbcOutcome ids = client->Execute("select bId from backup_plan where bname = 'second'");
  EXPECT_EQ(ids.results.at(0).rows.at(0)[0], "2");  // the identity goes on where it stopped
  const OdbcOutcome dbs =
      client->Execute("select name from master..sysdatabases where name like 'vemarv7%'");
  ASSERT_EQ(dbs.results.size(), 1u);
  // Exactly one match: the database is loaded from the folder once and not listed twice.
  EXPECT_EQ(dbs.results[0].rows.size(), 1u);
}

TEST_F(DbServerSimTest, DropAfterClosesTheConnectionAtTheNextRequest) {
  // --drop-after 1 lets one request through on each connection; the next request meets a closed
  // connection.
  auto sim = Start({"--database", "vemarv7_demo", "--drop-after", "1"});
  auto client = Connect(*sim);
  EXPECT_TRUE(client->Execute("select GETDATE()").ok);
  const OdbcOutcome dropped = client->Execute("select GETDATE()");
  EXPECT_FALSE(dropped.ok);
  // FreeTDS's own words for a server that closed the connection.
  EXPECT_NE(dropped.message.find("Unexpected EOF from the server"), std::string::npos)
      << dropped.message;
  // A new connection has its own count.
  auto again = Connect(*sim);
  EXPECT_TRUE(again->Execute("select GETDATE()").ok);
}

TEST_F(DbServerSimTest, SlowAnswersRunIntoTheClientsQueryTimeout) {
  // Each answer is delayed 4000 ms while the statement's timeout is 1 second, so the driver gives
  // up first and reports SQLSTATE HYT00.
  auto sim = Start({"--database", "vemarv7_demo", "--slow-ms", "4000"});
  auto client = Connect(*sim);
  // No parameters, not prepared, a query timeout of 1 second.
  const OdbcOutcome late = client->Execute("select GETDATE()", {}, false, 1);
  EXPECT_FALSE(late.ok);
  EXPECT_EQ(late.state, "HYT00") << late.message;
}

// A connected client must not keep the server alive. After SIGTERM the server exits with 0 within
// ten seconds, and the client's next statement fails.
TEST_F(DbServerSimTest, SigtermEndsTheServerWhileAClientIsConnected) {
  auto sim = Start({"--database", "vemarv7_demo"});
  auto client = Connect(*sim);
  sim->Child().Signal(SIGTERM);
  ASSERT_TRUE(sim->Child().WaitFor(std::chrono::seconds(10)));
  EXPECT_EQ(sim->Child().Finish(), 0);
  EXPECT_FALSE(client->Execute("select GETDATE()").ok);
}

}  // namespace
}  // namespace dbserver_sim::testing
