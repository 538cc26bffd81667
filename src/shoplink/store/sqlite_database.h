#pragma once
// A thin owner of one SQLite connection. Statements are prepared once per connection and lent out
// as Query objects; values go in through named parameters ("@NAME"), never as statement text.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>

struct sqlite3;
struct sqlite3_stmt;

namespace orvanta::shoplink::store {

// A failed SQLite call: what() is SQLite's own message ("database is locked", "database or disk
// is full", ...).
class DatabaseError : public std::runtime_error {
 public:
  DatabaseError(int code, const std::string& message);
  // SQLite's extended result code.
  int Code() const { return code_; }
  int PrimaryCode() const { return code_ & 0xff; }

 private:
  int code_;
};

class Database;

// One prepared statement, lent by its connection until the Query ends; then its bindings are
// cleared and it waits for the next Prepare of the same text. A Query must end before its
// Database.
class Query {
 public:
  Query(Query&& other) noexcept;
  Query& operator=(Query&&) = delete;
  Query(const Query&) = delete;
  ~Query();

  // Binds a named parameter, prefix included ("@ORDERID"). A name the statement does not have is
  // a programming error: std::logic_error. Texts may hold any bytes, NUL included.
  Query& Bind(const char* name, std::string_view text);
  Query& Bind(const char* name, const char* text) { return Bind(name, std::string_view(text)); }
  Query& Bind(const char* name, const std::string& text) {
    return Bind(name, std::string_view(text));
  }
  Query& Bind(const char* name, std::int64_t value);
  Query& Bind(const char* name, int value) { return Bind(name, std::int64_t{value}); }
  Query& Bind(const char* name, double value);
  Query& BindNull(const char* name);

  // Advances to the next row: true when one is ready, false when the statement is done.
  bool Step();
  // Runs the statement to its end (a statement that returns rows has them stepped over).
  void Execute();
  // Makes the statement ready to run again; the bindings stay.
  void Reset();

  int ColumnCount() const;
  std::string_view ColumnName(int column) const;
  // The column of that name, ignoring ASCII case; -1 when there is none.
  int ColumnIndex(std::string_view name) const;
  bool IsNull(int column) const;
  // NULL reads as empty text, 0 or 0.0.
  std::string Text(int column) const;
  std::int64_t Int(int column) const;
  double Real(int column) const;
  // By column name (ASCII case ignored); std::logic_error when the result has no such column.
  std::string Text(std::string_view column) const { return Text(Named(column)); }
  std::int64_t Int(std::string_view column) const { return Int(Named(column)); }
  double Real(std::string_view column) const { return Real(Named(column)); }

 private:
  friend class Database;
  struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const {
      return std::hash<std::string_view>()(text);
    }
  };
  using Idle = std::unordered_map<std::string, sqlite3_stmt*, TextHash, std::equal_to<>>;
  Query(Database* owner, Idle::node_type node);
  int Parameter(const char* name) const;
  int Named(std::string_view column) const;
  void Check(int result) const;

  Database* owner_;
  Idle::node_type node_;  // the statement's text and handle
};

class Database {
 public:
  // How long a statement waits for another connection's lock before it fails with "database is
  // locked".
  static constexpr int kBusyTimeoutMs = 2000;

  // Opens the database file, creating it when missing, and reads its header so that a file that
  // is not a database fails here. ":memory:" opens a private in-memory database. Throws
  // DatabaseError.
  explicit Database(const std::filesystem::path& file);
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  // The statement for this text: the connection's prepared one when it is free, else a fresh one.
  // Throws DatabaseError when the text does not compile.
  Query Prepare(std::string_view sql);
  // Runs statements that carry no outside values (pragmas, fixed DDL, transaction control).
  void Execute(std::string_view sql);

  std::int64_t LastInsertRowId() const;
  // False while a transaction is open.
  bool AutoCommit() const;
  sqlite3* Handle() const { return db_; }
  const std::filesystem::path& File() const { return file_; }

 private:
  friend class Query;
  void Return(Query::Idle::node_type node);

  std::filesystem::path file_;
  sqlite3* db_ = nullptr;
  Query::Idle idle_;
};

// A transaction for the scope: BEGIN IMMEDIATE on a connection in autocommit, a savepoint inside
// an open transaction (so a unit of work can be undone on its own inside a caller's batch).
// Without Commit it is rolled back when it ends.
class Transaction {
 public:
  explicit Transaction(Database& db);
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

  void Commit();

 private:
  void Rollback() noexcept;

  Database& db_;
  bool savepoint_ = false;
  bool done_ = false;
};

// Throws DatabaseError for a result code other than OK, ROW and DONE.
void CheckResult(sqlite3* db, int result);

}  // namespace orvanta::shoplink::store
