// The statements backupkeeper sends, and the forms around them, against the engine alone.
#include "sql_engine.h"

#include <gtest/gtest.h>

#include "support/temp_folder.h"

namespace dbserver_sim {
namespace {

// The engine runs on a store of two databases with no data folder and a fixed clock, so GETDATE()
// always gives the same time, 20:45:07.250. session_ carries the current database and the last
// identity across Run calls.
class SqlEngineTest : public ::testing::Test {
 protected:
  // engine_ takes store_, which works because store_ is declared first and so is constructed
  // first.
  SqlEngineTest()
      : store_({"vemarv7_demo", "sirnutv5_a"}, std::nullopt,
               orvanta::platform::FixedClock({2026, 12, 13, 20, 45, 7, 250})),
        engine_(store_, {}) {}

  std::vector<StatementResult> Run(const std::string& sql,
                                   std::map<std::string, Value> parameters = {}) {
    return engine_.Run(sql, session_, parameters);
  }

  // The one statement's rows as text, or the error's number and text.
  std::vector<std::vector<std::string>> Rows(const std::string& sql,
                                             std::map<std::string, Value> parameters = {}) {
    // Expects exactly one statement result. On failure it returns the last message's number and
    // text as a single row, so a comparison with expected rows shows the error.
    const std::vector<StatementResult> results = Run(sql, std::move(parameters));
    EXPECT_EQ(results.size(), 1u) << sql;
    const StatementResult& r = results.at(0);
    if (r.failed) return {{std::to_string(r.messages.back().number), r.messages.back().text}};
    std::vector<std::vector<std::string>> rows;
    for (const auto& row : r.rows.value().rows) {
      std::vector<std::string> out;
      for (const Value& v : row) out.push_back(ValueText(v));
      rows.push_back(std::move(out));
    }
    return rows;
  }

  // Looks only at a batch's last result and gives 0 when it succeeded.
  int ErrorOf(const std::string& sql, std::map<std::string, Value> parameters = {}) {
    const std::vector<StatementResult> results = Run(sql, std::move(parameters));
    const StatementResult& r = results.back();
    return r.failed ? r.messages.back().number : 0;
  }

  void MakePlans() {
    // The inserts go in the order b, a, c, so their bId values are 1, 2, 3. c has a NULL bpath,
    // bctype is NULL everywhere, and a's time of day is the latest.
    ASSERT_EQ(ErrorOf("create table backup_plan(bId int identity,bname varchar(30) primary key,"
                      "bpath varchar(50),bctype  char(1),bdtype char(1),bddate varchar(5),bkname "
                      "varchar(10),bbacktime datetime,bbackname varchar(20),bctime datetime)"),
              0);
    ASSERT_EQ(ErrorOf("insert into backup_plan (bname, bpath, bbacktime, bbackname, bctime) values "
                      "('b', '/x/', '2026-12-13 08:30:00', 'vemarv7_demo', GETDATE()),"
                      "('a', '/y/', '1900-01-01 23:59:59', 'sirnutv5_a', GETDATE()),"
                      "('c', NULL, '2026-12-13 08:30:00', 'vemarv7_demo', GETDATE())"),
              0);
  }

  DatabaseStore store_;
  SqlEngine engine_;
  SessionState session_;
};

// With the clock fixed, each style's text is exact. 108 gives the time, 121 adds milliseconds, the
// default style uses a 12-hour clock with 8:45PM padded to width, and varchar(5) cuts 20:45:07
// down to 20:45.
TEST_F(SqlEngineTest, ConvertWritesTheDateStylesClientsAskFor) {
  struct Case {
    std::string expression, expected;
  };
  for (const Case& c : {Case{"CONVERT(varchar(100), GETDATE(), 108)", "20:45:07"},
                        Case{"CONVERT(varchar(100), GETDATE(), 120)", "2026-12-13 20:45:07"},
                        Case{"CONVERT(varchar(100), GETDATE(), 121)", "2026-12-13 20:45:07.250"},
                        Case{"CONVERT(varchar(100), GETDATE(), 23)", "2026-12-13"},
                        Case{"CONVERT(varchar(100), GETDATE(), 112)", "20261213"},
                        Case{"CONVERT(varchar(100), GETDATE())", "Dec 13 2026  8:45PM"},
                        Case{"CONVERT(varchar(5), GETDATE(), 108)", "20:45"},
                        Case{"CAST('2026-01-02 03:04:05' AS datetime)", "2026-01-02 03:04:05.000"},
                        Case{"CONVERT(int, '42')", "42"}}) {
    EXPECT_EQ(Rows("select " + c.expression), (std::vector<std::vector<std::string>>{{c.expected}}))
        << c.expression;
  }
  // An unknown style, a non-numeric int and a day that doesn't exist each give their own error
  // number.
  EXPECT_EQ(ErrorOf("select CONVERT(varchar(100), GETDATE(), 999)"), 281);
  EXPECT_EQ(ErrorOf("select CONVERT(int, 'abc')"), 245);
  EXPECT_EQ(ErrorOf("select CONVERT(datetime, '2026-02-30')"), 241);
}

TEST_F(SqlEngineTest, WhereOrderAndTopReadThePlanTable) {
  MakePlans();
  using Rows_ = std::vector<std::vector<std::string>>;
  struct Case {
    std::string sql;
    Rows_ expected;
  };
  for (const Case& c : {
           Case{"select bname from backup_plan order by bId", {{"b"}, {"a"}, {"c"}}},
           Case{"select bname from backup_plan order by bname desc", {{"c"}, {"b"}, {"a"}}},
           Case{"select top 1 bname from backup_plan order by 1", {{"a"}}},
           // ORDER BY an alias; ties keep the table's order.
           Case{"select bname, CONVERT(varchar(100), bbacktime, 108) as t from backup_plan order "
                "by t",
                {{"b", "08:30:00"}, {"c", "08:30:00"}, {"a", "23:59:59"}}},
           // Text compares without regard to case or trailing blanks.
           Case{"select bId from backup_plan where bname ='B  '", {{"1"}}},
           Case{"select bpath from backup_plan where bbackname ='vemarv7_demo'",
                {{"/x/"}, {"NULL"}}},
           // NULL is neither equal nor unequal.
           Case{"select bname from backup_plan where bpath <> '/x/'", {{"a"}}},
           Case{"select bname from backup_plan where not (bpath = '/x/')", {{"a"}}},
           Case{"select bname from backup_plan where bpath is null", {{"c"}}},
           Case{"select bname from backup_plan where bname in ('a', 'c') and bbacktime > "
                "'2000-01-01'",
                {{"c"}}},
           Case{"select bname from backup_plan where bbackname like 'SIRNUT%' or bId = 3",
                {{"a"}, {"c"}}},
           Case{"select bname from backup_plan where bbackname like 'vemarv_\\_demo'", {}},
           Case{"select count(*) from backup_plan where bbackname = 'vemarv7_demo'", {{"2"}}},
           Case{"select bctype, bctime from backup_plan where bname = 'a'",
                {{"NULL", "2026-12-13 20:45:07.250"}}},
       }) {
    EXPECT_EQ(Rows(c.sql), c.expected) << c.sql;
  }
}

// Underscore matches one whole character, not one byte. "午夜_" fails because two characters follow
// 午夜, while "_夜%" matches. Case is ignored, and % alone matches empty text.
TEST_F(SqlEngineTest, LikeMatchesWholeCharacters) {
  struct Case {
    std::string text, pattern;
    bool matches;
  };
  for (const Case& c :
       {Case{"午夜备份", "_夜%", true}, Case{"午夜备份", "%_份", true},
        Case{"午夜备份", "午夜_", false}, Case{"vemarv7_2024", "VEMARV7%", true},
        Case{"vemarv7", "%v7%", true}, Case{"abc", "a%c%d", false}, Case{"", "%", true}}) {
    EXPECT_EQ(Like(c.text, c.pattern), c.matches) << c.text << " LIKE " << c.pattern;
  }
}

TEST_F(SqlEngineTest, ParametersStandWhereValuesGo) {
  MakePlans();
  EXPECT_EQ(
      Rows("select bId from backup_plan where bname = @P1", {{"@P1", Value(std::string("c"))}}),
      (std::vector<std::vector<std::string>>{{"3"}}));
  // A parameter the statement names but the call doesn't supply gives error 137, not NULL.
  EXPECT_EQ(
      ErrorOf("select bId from backup_plan where bname = @P2", {{"@P1", Value(std::string("c"))}}),
      137);
  // A name that looks like SQL stays a value.
  EXPECT_EQ(Rows("select bId from backup_plan where bname = @P1",
                 {{"@P1", Value(std::string("x' or '1'='1"))}}),
            (std::vector<std::vector<std::string>>{}));
}

// Each statement must fail with its number. The count of 3 afterwards shows none of them left a
// row, not even the two-row insert where only the second x collides.
TEST_F(SqlEngineTest, ChangesThatBreakTheTablesRulesChangeNothing) {
  MakePlans();
  struct Case {
    std::string sql;
    int error;
  };
  for (const Case& c : {
           Case{"insert into backup_plan (bname) values ('A')", 2627},  // a taken key, any case
           Case{"insert into backup_plan (bname) values ('x'), ('x')",
                2627},  // within one statement
           Case{"insert into backup_plan (bname, bdtype) values ('y', '12')", 8152},
           Case{"insert into backup_plan (bpath) values ('/z/')", 515},  // the key may not be NULL
           Case{"insert into backup_plan (bId, bname) values (7, 'z')", 544},
           Case{"insert into backup_plan (bname, bbacktime) values ('z', 'noon')", 241},
           Case{"insert into backup_plan (bname, nothing) values ('z', 1)", 207},
           Case{"insert into backup_plan (bname, bpath) values ('z')", 109},
           Case{"insert into nothing values (1)", 208},
           Case{"update backup_plan set bname = 'a' where bname = 'b'", 2627},
           Case{"update backup_plan set bId = 9", 8102},
           Case{"delete from backup_plan where nothing = 1", 207},
       }) {
    EXPECT_EQ(ErrorOf(c.sql), c.error) << c.sql;
  }
  EXPECT_EQ(Rows("select count(*) from backup_plan"),
            (std::vector<std::vector<std::string>>{{"3"}}));
  // Refused rows take no number.
  ASSERT_EQ(ErrorOf("insert into backup_plan (bname) values ('d')"), 0);
  // 4 follows MakePlans' three rows; the refused inserts above would have pushed it higher had
  // they taken numbers. The session and SCOPE_IDENTITY() agree.
  EXPECT_EQ(session_.lastIdentity, 4);
  EXPECT_EQ(Rows("select SCOPE_IDENTITY()"), (std::vector<std::vector<std::string>>{{"4"}}));
}

TEST_F(SqlEngineTest, CatalogueTablesShowTheDatabasesAndTheirTables) {
  // master..sysobjects lists user tables of the current database, which is still master, so
  // MakePlans' table shows there and not under vemarv7_demo.
  EXPECT_EQ(Rows("select Name from master..sysobjects where xtype='U'  and name='backup_plan'"),
            (std::vector<std::vector<std::string>>{}));
  MakePlans();
  EXPECT_EQ(Rows("select Name from master..sysobjects where xtype='U'  and name='backup_plan'"),
            (std::vector<std::vector<std::string>>{{"backup_plan"}}));
  EXPECT_EQ(Rows("select name from vemarv7_demo..sysobjects"),
            (std::vector<std::vector<std::string>>{}));
  // The configured databases are numbered from 5 in the order the store was given them.
  EXPECT_EQ(
      Rows("select name, dbid from master.dbo.sysdatabases where name like 'vemarv7%' or name "
           "like'sirnutv5%'"),
      (std::vector<std::vector<std::string>>{{"vemarv7_demo", "5"}, {"sirnutv5_a", "6"}}));
  EXPECT_EQ(ErrorOf("select * from nowhere..sysobjects"), 911);
}

TEST_F(SqlEngineTest, UseChangesTheDatabaseUnqualifiedNamesMean) {
  // One batch of three statements gives three results. USE changes session_, so the table and the
  // unqualified sysobjects both belong to vemarv7_demo.
  const std::vector<StatementResult> results =
      Run("USE [vemarv7_demo]; create table t(n int); select name from sysobjects");
  ASSERT_EQ(results.size(), 3u);
  ASSERT_TRUE(results[0].databaseChange);
  EXPECT_EQ(results[0].databaseChange->from, "master");
  EXPECT_EQ(results[0].databaseChange->to, "vemarv7_demo");
  EXPECT_EQ(session_.database, "vemarv7_demo");
  EXPECT_EQ(ValueText(results[2].rows->rows.at(0).at(0)), "t");
  EXPECT_EQ(ErrorOf("select * from master..t"), 208);
  EXPECT_EQ(ErrorOf("use nowhere"), 911);
}

// Each batch fails as a whole with one result. Its leading create table t never runs, which the
// empty sysobjects afterwards confirms.
TEST_F(SqlEngineTest, ABatchThatCannotBeReadRunsNothing) {
  struct Case {
    std::string sql;
    int error;
  };
  for (const Case& c :
       {Case{"create table t(n int) selec 1", 102},
        Case{"create table t(n int); select 'open", 105},
        Case{"create table t(n int); select 1 /* open", 113}, Case{"create table t(n money)", 2715},
        Case{"create table t(n int); select FOO(1)", 195},
        Case{"create table t(n int); drop table t", 102}}) {
    const std::vector<StatementResult> results = Run(c.sql);
    ASSERT_EQ(results.size(), 1u) << c.sql;
    EXPECT_EQ(results[0].messages.back().number, c.error) << c.sql;
  }
  EXPECT_EQ(Rows("select name from sysobjects"), (std::vector<std::vector<std::string>>{}));
  // Deep nesting is refused, not followed down the stack.
  EXPECT_EQ(ErrorOf("select 1 where " + std::string(5000, '(') + "1=1" + std::string(5000, ')')),
            102);
}

TEST_F(SqlEngineTest, SetAndTheDriversSessionStatementsAreAccepted) {
  for (const std::string sql :
       {"SET TEXTSIZE 2147483647", "set quoted_identifier on", "SET DATEFORMAT ymd",
        "SET TRANSACTION ISOLATION LEVEL READ COMMITTED", "select @@VERSION", "select @@SPID"}) {
    EXPECT_EQ(ErrorOf(sql), 0) << sql;
  }
  // Statements split without a semicolon too: SET NOCOUNT ON and select 1 are two results, and the
  // third follows the semicolon.
  EXPECT_EQ(Run("SET NOCOUNT ON select 1; SET ANSI_NULLS ON").size(), 3u);
}

TEST_F(SqlEngineTest, DataFolderKeepsTablesAndItsDatabases) {
  orvanta::testing::TempFolder folder;
  {
    // A store with a data folder and the real clock. The inner scope ends it and its engine before
    // the folder is reopened.
    DatabaseStore store({"vemarv7_demo"}, folder.Path(), orvanta::platform::LocalNow);
    SqlEngine engine(store, {});
    SessionState session;
    ASSERT_FALSE(
        engine
            .Run("create table backup_plan(bId int identity, bname varchar(30) primary key, "
                 "bbacktime datetime)",
                 session, {})[0]
            .failed);
    ASSERT_FALSE(engine
                     .Run("insert into backup_plan (bname, bbacktime) values (N'午夜', '2026-12-13 "
                          "00:00:01')",
                          session, {})[0]
                     .failed);
  }
  // Each database with content gets a JSON file, master included; tempdb gets none.
  EXPECT_TRUE(std::filesystem::exists(folder / "master.json"));
  EXPECT_TRUE(std::filesystem::exists(folder / "vemarv7_demo.json"));
  EXPECT_FALSE(std::filesystem::exists(folder / "tempdb.json"));
  // The second store names no databases, yet finds vemarv7_demo, its table and its non-ASCII value
  // in the folder.
  DatabaseStore store({}, folder.Path(), orvanta::platform::LocalNow);
  SqlEngine engine(store, {});
  SessionState session;
  const auto rows = engine.Run("select bId, bname, bbacktime from backup_plan", session, {});
  ASSERT_TRUE(rows[0].rows);
  ASSERT_EQ(rows[0].rows->rows.size(), 1u);
  EXPECT_EQ(ValueText(rows[0].rows->rows[0][1]), "午夜");
  EXPECT_EQ(ValueText(rows[0].rows->rows[0][2]), "2026-12-13 00:00:01.000");
  ASSERT_NE(store.Find("vemarv7_demo"), nullptr);
}

TEST_F(SqlEngineTest, AnUnreadableDataFileStopsTheStart) {
  orvanta::testing::TempFolder folder;
  // The table name is a number instead of text, so loading the file makes the store's constructor
  // throw.
  folder.Write("vemarv7_demo.json", "{\"tables\": [{\"name\": 1}]}");
  EXPECT_THROW(DatabaseStore({}, folder.Path(), orvanta::platform::LocalNow), std::runtime_error);
}

}  // namespace
}  // namespace dbserver_sim
