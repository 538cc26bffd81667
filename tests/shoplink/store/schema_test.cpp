#include "shoplink/store/schema.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "shoplink/support/store_fixture.h"

namespace orvanta::shoplink::store {
namespace {

using testing::StoreFixture;

// The tables and columns the store must have, in order.
const std::map<std::string, std::vector<std::string>>& ExpectedColumns() {
  // Built once on first use. The map walks its tables in name order, not in the order written
  // here, but each vector's order is checked exactly. It has 14 tables, the same number as the
  // script.
  static const std::map<std::string, std::vector<std::string>> columns = {
      {"KONGJ", {"ID", "Name", "EName"}},
      {"ZHUOTLX", {"ID", "Name", "EName", "ParentID"}},
      {"ZHUOT", {"DESK_ID", "DESKNAME", "DESKNAME1", "DESKCATE", "DESK_AREAID", "SEATS"}},
      {"YONGH", {"USERID", "USERNAME", "EMAIL", "PASSWD", "USERDESC"}},
      {"KEHU", {"ID", "NAME", "COMPANY", "EMAIL", "TEL", "ADDR"}},
      {"CAIP",
       {"ID",    "Name",       "QCode",      "EName",    "CateID",     "Unit",    "Price",
        "Taste", "bVarPrice",  "bVarName",   "bVarQty",  "bTaste",     "bOnline", "TastePrice",
        "DESC",  "lastmodify", "uploadtime", "bTakeout", "bRecommend", "wxID"}},
      {"UNITS", {"UNIT_ID", "UNIT_NAME", "PRODUCT_ID", "UNIT_PRICE"}},
      {"CAIPZUOF", {"PRODUCT_ID", "REQ_ID", "REQ_NAME", "ADDON_PRICE", "ADDON_TYPE"}},
      {"LEIB1", {"ID", "Name", "EName", "ParentID"}},
      {"KOUW", {"REQ_ID", "REQ_NAME", "REQ_TYPE", "REQ_QCODE", "PARENTID"}},
      {"ORDERCONTACTS", {"ID", "ORDERID", "NAME", "COMPANY", "EMAIL", "TEL", "ADDR"}},
      {"ORDERFORM", {"UID",     "ODATE",      "PADID",    "ORDERMEMO",      "CARDIMAGE",  "ORDERSN",
                     "ISPRINT", "CUSTOMER",   "OPERATOR", "OPERATOR_EMAIL", "OPERATORSN", "ORDERID",
                     "PEOPLES", "TEL",        "ADDR",     "DESKID",         "TYPE",       "STATE",
                     "ACTIME",  "TOTALPRICE", "REALPRICE"}},
      {"ORDERITEMS",
       {"ID", "ORDERID", "GDSID", "PRICE", "QTY", "AMOUNT", "Unit", "Req", "ReqInput"}},
      {"PAYFORM", {"UID",    "ODATE",   "TRID",    "ORDERSN", "ISPRINT", "CUSTOMER", "OPERATOR",
                   "PAYID",  "ORDERID", "PEOPLES", "AMT",     "PAYAMT",  "DISCOUNT", "PAY_WX",
                   "PAY_CO", "PAY_MC",  "PAY_PT",  "DESKID",  "TYPE",    "STATE",    "PAYTIME"}},
  };
  return columns;
}

std::vector<std::string> ColumnsOf(Database& db, const std::string& table) {
  Query query = db.Prepare("SELECT name FROM pragma_table_info(@T)");
  query.Bind("@T", table);
  std::vector<std::string> names;
  while (query.Step()) names.push_back(query.Text(0));
  return names;
}

using SchemaTest = StoreFixture;

TEST_F(SchemaTest, AFreshStoreHasEveryTableAndColumn) {
  EXPECT_TRUE(std::filesystem::exists(folder_ / "vuveri.db"));
  EXPECT_EQ(ScriptTables(SchemaScript()).size(), 14u);
  for (const auto& [table, columns] : ExpectedColumns()) {
    EXPECT_EQ(ColumnsOf(Db(), table), columns) << table;
  }
  // Lower case still finds LEIB1, so the lookup ignores case, as SQLite names do.
  EXPECT_TRUE(TableExists(Db(), "leib1"));
  EXPECT_FALSE(TableExists(Db(), "leib2"));
  // Preparing the store also creates the log and txt folders.
  EXPECT_TRUE(std::filesystem::is_directory(folder_ / "log"));
  EXPECT_TRUE(std::filesystem::is_directory(folder_ / "txt"));
}

TEST_F(SchemaTest, DefaultsAndKeysWork) {
  Db().Execute("INSERT INTO ORDERFORM(ORDERID) VALUES('A1')");
  Db().Execute("INSERT INTO ORDERCONTACTS(NAME) VALUES('x')");
  Db().Execute("INSERT INTO CAIP(ID, Name) VALUES('01001', 'dish')");
  // ISPRINT takes a constant default of 0, and UID and ORDERCONTACTS.ID are numbered from 1.
  EXPECT_EQ(Scalar("SELECT ISPRINT FROM ORDERFORM"), "0");
  EXPECT_EQ(Scalar("SELECT UID FROM ORDERFORM"), "1");
  EXPECT_EQ(Scalar("SELECT ID FROM ORDERCONTACTS"), "1");
  // The local time of the insert, as SQLite writes a date and time.
  const std::string stamp = Scalar("SELECT ODATE FROM ORDERFORM");
  // 19 characters fits "YYYY-MM-DD HH:MM:SS".
  EXPECT_EQ(stamp.size(), 19u) << stamp;
  // Both sides are turned into seconds, so the insert time must fall within a minute of local now.
  EXPECT_EQ(Scalar("SELECT abs(strftime('%s', ODATE) - strftime('%s', 'now', 'localtime')) < 60 "
                   "FROM ORDERFORM"),
            "1");
  EXPECT_EQ(Scalar("SELECT lastmodify IS NOT NULL FROM CAIP"), "1");
  // A second '01001' breaks CAIP's primary key and surfaces as DatabaseError.
  EXPECT_THROW(Db().Execute("INSERT INTO CAIP(ID) VALUES('01001')"), DatabaseError);
}

TEST_F(SchemaTest, RunningTheScriptAgainChangesNothing) {
  Db().Execute("INSERT INTO KONGJ(ID, Name) VALUES('01', 'hall')");
  // A rerun does not throw: each of the 14 CREATE TABLE statements comes back as a failure, and
  // the KONGJ row must survive.
  const std::vector<ScriptFailure> failures = RunSchemaScript(Db(), SchemaScript());
  ASSERT_EQ(failures.size(), 14u);
  for (const ScriptFailure& failure : failures) {
    EXPECT_NE(failure.error.find("already exists"), std::string::npos) << failure.error;
  }
  EXPECT_TRUE(AddMissingColumns(Db(), SchemaScript()).empty());
  EXPECT_EQ(Scalar("SELECT Name FROM KONGJ"), "hall");
}

TEST(SchemaScriptTest, TextAfterTheLastSemicolonIsNotRun) {
  Database db(":memory:");
  // Statements end at semicolons. The broken one fails alone without stopping B, and C has no
  // closing semicolon, so it never runs.
  const auto failures = RunSchemaScript(db,
                                        "-- Table: A\nCREATE TABLE A (x);\n"
                                        "CREATE TABLE broken (;\n"
                                        "-- Table: B\nCREATE TABLE B (y);\n"
                                        "-- Table: C\nCREATE TABLE C (z)");
  EXPECT_TRUE(TableExists(db, "A"));
  EXPECT_TRUE(TableExists(db, "B"));
  EXPECT_FALSE(TableExists(db, "C"));
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_NE(failures[0].statement.find("broken"), std::string::npos);
}

// A store made by an older program: tables without the columns added since, one table missing.
class OlderStoreTest : public ::testing::Test {
 protected:
  // Only a bare folder, so the old database can be written before any LocalStore opens it.
  orvanta::testing::TempFolder folder_;
};

TEST_F(OlderStoreTest, MissingTablesAndColumnsAreAddedAndRowsKept) {
  {
    Database old(folder_ / "vuveri.db");
    old.Execute(
        "CREATE TABLE ORDERFORM (UID INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, ORDERID "
        "VARCHAR(20), OPERATOR VARCHAR(20), TOTALPRICE REAL);"
        "INSERT INTO ORDERFORM(ORDERID, OPERATOR, TOTALPRICE) VALUES('A1', '9', 28.5);"
        "CREATE TABLE CAIP (ID VARCHAR(5) PRIMARY KEY NOT NULL, Name VARCHAR(40));"
        "INSERT INTO CAIP VALUES('01001', 'dish');");
  }
  LocalStore store(folder_.Path(), [] { return testing::At(2026, 12, 13, 9); });
  // PrepareStore adds the missing tables and columns and reports each added column as
  // "TABLE.COLUMN".
  const PrepareReport report = PrepareStore(store);
  for (const auto& [table, columns] : ExpectedColumns()) {
    // Only the counts are compared: added columns go to the end of the table, so their order
    // differs from a fresh store.
    EXPECT_EQ(ColumnsOf(store.Db(), table).size(), columns.size()) << table;
  }
  EXPECT_NE(
      std::find(report.addedColumns.begin(), report.addedColumns.end(), "ORDERFORM.OPERATORSN"),
      report.addedColumns.end());
  // Existing rows get the constant defaults; a default that is computed at insert cannot be
  // added to an existing table, so those columns start empty.
  Query row = store.Db().Prepare("SELECT ORDERID, TOTALPRICE, ISPRINT, ODATE FROM ORDERFORM");
  ASSERT_TRUE(row.Step());
  EXPECT_EQ(row.Text(0), "A1");
  EXPECT_DOUBLE_EQ(row.Real(1), 28.5);
  // ISPRINT's constant default 0 reaches the existing row.
  EXPECT_EQ(row.Text(2), "0");
  EXPECT_TRUE(row.IsNull(3));
  // The upgrade is written to the store's log file for the current month.
  const auto log = platform::ReadFile(store.Log().CurrentFile());
  ASSERT_TRUE(log);
  EXPECT_NE(log->find("database: added column ORDERFORM.OPERATORSN"), std::string::npos);
  EXPECT_NE(log->find("database: added column CAIP.wxID"), std::string::npos);
}

}  // namespace
}  // namespace orvanta::shoplink::store
