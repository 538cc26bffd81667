/*
 * Tests the SQLite wrapper: Database opens a file and runs statements, and Query binds named
 * parameters and reads columns by index or name. Prepare hands out statements again once they are
 * given back, with their bindings cleared. Transaction rolls back unless Commit is called, and
 * nested inside another transaction it acts as a savepoint. Failures surface as DatabaseError
 * carrying SQLite's message and primary code, while misuse such as an unknown parameter or column
 * is a std::logic_error.
 */
#include "shoplink/store/sqlite_database.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/files.h"
#include "support/temp_folder.h"

namespace orvanta::shoplink::store {
namespace {

using orvanta::testing::TempFolder;

class DatabaseTest : public ::testing::Test {
 protected:
  // folder_ is declared before db_, so the folder exists when db_ opens its file and is removed
  // only after db_ is closed.
  DatabaseTest() : db_(folder_ / "t.db") {
    db_.Execute("CREATE TABLE T (ID INTEGER PRIMARY KEY, NAME TEXT, QTY FLOAT)");
  }

  int Rows() {
    Query count = db_.Prepare("SELECT count(*) FROM T");
    count.Step();
    return static_cast<int>(count.Int(0));
  }

  TempFolder folder_;
  Database db_;
};

// Values are data, never statement text: whatever they hold comes back byte for byte, and the
// table they might try to drop is still there.
TEST_F(DatabaseTest, HostileValuesAreStoredAsTheyAre) {
  // Includes values with NUL bytes, made with explicit lengths so that the NULs stay, an empty
  // string and 10 MiB of text.
  const std::vector<std::string> values = {
      "O'Brien",
      "'); DROP TABLE T; --",
      "a;b;c",
      "\"quoted\" and [bracketed]",
      std::string("before\0after", 12),
      std::string(1, '\0'),
      "@NAME",
      "宫保鸡丁 ⊙ 份",
      "",
      std::string(10 * 1024 * 1024, 'x'),
  };
  for (const std::string& value : values) {
    Query insert = db_.Prepare("INSERT INTO T(NAME) VALUES(@NAME)");
    insert.Bind("@NAME", value).Execute();
  }
  Query read = db_.Prepare("SELECT NAME FROM T ORDER BY ID");
  for (const std::string& value : values) {
    ASSERT_TRUE(read.Step());
    // Text must return every byte, NULs included.
    EXPECT_EQ(read.Text(0), value) << "value of " << value.size() << " bytes";
  }
  EXPECT_FALSE(read.Step());
  Query find = db_.Prepare("SELECT count(*) FROM T WHERE NAME=@NAME");
  // The injection text is matched as an ordinary value: exactly one row.
  find.Bind("@NAME", "'); DROP TABLE T; --").Step();
  EXPECT_EQ(find.Int(0), 1);
}

TEST_F(DatabaseTest, NumbersAndNullsRoundTrip) {
  Query insert = db_.Prepare("INSERT INTO T(ID, NAME, QTY) VALUES(@ID, @NAME, @QTY)");
  // 2^40 does not fit 32 bits; Bind and BindNull return the Query, so the calls chain.
  insert.Bind("@ID", std::int64_t{1} << 40).BindNull("@NAME").Bind("@QTY", 2.5).Execute();
  Query read = db_.Prepare("SELECT ID, NAME, QTY FROM T");
  ASSERT_TRUE(read.Step());
  // Lookup by column name ignores case.
  EXPECT_EQ(read.Int("id"), std::int64_t{1} << 40);
  EXPECT_TRUE(read.IsNull(1));
  // A NULL read as text comes back empty.
  EXPECT_EQ(read.Text("Name"), "");
  EXPECT_DOUBLE_EQ(read.Real("QTY"), 2.5);
  // An unknown column name is a logic_error, not a DatabaseError.
  EXPECT_THROW(read.Text("MISSING"), std::logic_error);
}

TEST_F(DatabaseTest, AParameterTheStatementLacksIsAProgrammingError) {
  Query insert = db_.Prepare("INSERT INTO T(NAME) VALUES(@NAME)");
  // A misspelled name, or one without its @, is rejected when bound.
  EXPECT_THROW(insert.Bind("@NMAE", "x"), std::logic_error);
  EXPECT_THROW(insert.Bind("NAME", "x"), std::logic_error);
}

TEST_F(DatabaseTest, StatementsAreReusedAndMayBeInUseTwice) {
  for (int i = 0; i < 3; ++i) {
    Query insert = db_.Prepare("INSERT INTO T(NAME) VALUES(@NAME)");
    insert.Bind("@NAME", "row" + std::to_string(i)).Execute();
  }
  // The same text while the first query still walks its rows: a second statement serves it.
  Query outer = db_.Prepare("SELECT NAME FROM T ORDER BY ID");
  int pairs = 0;
  while (outer.Step()) {
    Query inner = db_.Prepare("SELECT NAME FROM T ORDER BY ID");
    while (inner.Step()) ++pairs;
  }
  EXPECT_EQ(pairs, 9);
  // A statement given back has no bindings left.
  Query again = db_.Prepare("INSERT INTO T(NAME) VALUES(@NAME)");
  // No value is bound, so NAME is NULL; the table has 4 rows with exactly 1 NULL.
  again.Execute();
  EXPECT_EQ(Rows(), 4);
  Query nulls = db_.Prepare("SELECT count(*) FROM T WHERE NAME IS NULL");
  nulls.Step();
  EXPECT_EQ(nulls.Int(0), 1);
}

TEST_F(DatabaseTest, TransactionsRollBackUnlessCommitted) {
  {
    Transaction transaction(db_);
    db_.Prepare("INSERT INTO T(NAME) VALUES('kept')").Execute();
    transaction.Commit();
  }
  {
    Transaction transaction(db_);
    // No Commit, so the destructor rolls this row back.
    db_.Prepare("INSERT INTO T(NAME) VALUES('dropped')").Execute();
  }
  EXPECT_EQ(Rows(), 1);

  // Inside a caller's transaction a unit of work is a savepoint: undone alone.
  Transaction batch(db_);
  {
    Transaction unit(db_);
    db_.Prepare("INSERT INTO T(NAME) VALUES('unit one')").Execute();
    unit.Commit();
  }
  {
    // This savepoint is undone alone, so the batch commits 'unit one' and the total is 2.
    Transaction unit(db_);
    db_.Prepare("INSERT INTO T(NAME) VALUES('unit two')").Execute();
  }
  batch.Commit();
  EXPECT_EQ(Rows(), 2);
  // After the outermost Commit the connection is back in autocommit.
  EXPECT_TRUE(db_.AutoCommit());
}

TEST_F(DatabaseTest, ErrorsCarrySqlitesMessage) {
  try {
    db_.Prepare("INSERT INTO NOWHERE VALUES(1)");
    FAIL() << "no error";
  } catch (const DatabaseError& e) {
    EXPECT_STREQ(e.what(), "no such table: NOWHERE");
  }
  Query insert = db_.Prepare("INSERT INTO T(ID) VALUES(@ID)");
  insert.Bind("@ID", 1).Execute();
  // Reset keeps the binding ID = 1, so running again breaks the primary key.
  insert.Reset();
  try {
    insert.Execute();
    FAIL() << "no error";
  } catch (const DatabaseError& e) {
    EXPECT_EQ(e.PrimaryCode(), 19);  // SQLITE_CONSTRAINT
    EXPECT_STREQ(e.what(), "UNIQUE constraint failed: T.ID");
  }
}

TEST(DatabaseFileTest, AFileThatIsNotADatabaseFailsAtOpening) {
  TempFolder folder;
  // 4096 bytes of 'Z' are not a database; opening must fail and leave the bytes untouched.
  const auto file = folder.Write("vuveri.db", std::string(4096, 'Z'));
  try {
    Database db(file);
    FAIL() << "opened";
  } catch (const DatabaseError& e) {
    EXPECT_STREQ(e.what(), "file is not a database");
  }
  EXPECT_EQ(platform::ReadFile(file), std::string(4096, 'Z'));
}

TEST(DatabaseFileTest, AFolderThatDoesNotExistFailsAtOpening) {
  TempFolder folder;
  // Opening does not create a missing folder.
  EXPECT_THROW(Database(folder / "missing" / "vuveri.db"), DatabaseError);
}

}  // namespace
}  // namespace orvanta::shoplink::store
