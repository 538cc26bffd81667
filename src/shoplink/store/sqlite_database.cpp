/*
 * Wraps one SQLite connection with a cache of prepared statements. Prepare hands out a Query that
 * owns a map node holding the SQL text and its statement, taken from the idle map when one with
 * the same text is there. The Query's destructor resets the statement and gives the node back.
 * Transaction opens with BEGIN IMMEDIATE, or with a savepoint when a transaction is already open.
 */
#include "shoplink/store/sqlite_database.h"

#include <sqlite3.h>

#include <utility>

#include "text/gbk_width.h"

namespace orvanta::shoplink::store {

DatabaseError::DatabaseError(int code, const std::string& message)
    : std::runtime_error(message), code_(code) {}

void CheckResult(sqlite3* db, int result) {
  // ROW and DONE are results of stepping, not errors. Without a connection, the code comes from
  // the result itself.
  if (result == SQLITE_OK || result == SQLITE_ROW || result == SQLITE_DONE) return;
  const int code = db ? sqlite3_extended_errcode(db) : result;
  throw DatabaseError(code, db ? sqlite3_errmsg(db) : sqlite3_errstr(result));
}

// ---- Query ----

Query::Query(Database* owner, Idle::node_type node) : owner_(owner), node_(std::move(node)) {}

Query::Query(Query&& other) noexcept
    : owner_(std::exchange(other.owner_, nullptr)), node_(std::move(other.node_)) {}

Query::~Query() {
  // A moved-from Query holds no node and gives nothing back.
  if (!node_) return;
  sqlite3_stmt* stmt = node_.mapped();
  sqlite3_reset(stmt);
  // Bindings are cleared so the next user of this cached statement never sees old values.
  sqlite3_clear_bindings(stmt);
  owner_->Return(std::move(node_));
}

void Query::Check(int result) const { CheckResult(sqlite3_db_handle(node_.mapped()), result); }

int Query::Parameter(const char* name) const {
  const int index = sqlite3_bind_parameter_index(node_.mapped(), name);
  // SQLite returns 0 for a name the statement lacks; the error quotes the SQL from the node's key.
  if (index == 0) {
    throw std::logic_error(std::string("no parameter ") + name + " in: " + node_.key());
  }
  return index;
}

Query& Query::Bind(const char* name, std::string_view text) {
  // SQLITE_TRANSIENT makes SQLite copy the text, so the view may end after Bind returns.
  Check(sqlite3_bind_text64(node_.mapped(), Parameter(name), text.data(), text.size(),
                            SQLITE_TRANSIENT, SQLITE_UTF8));
  return *this;
}

Query& Query::Bind(const char* name, std::int64_t value) {
  Check(sqlite3_bind_int64(node_.mapped(), Parameter(name), value));
  return *this;
}

Query& Query::Bind(const char* name, double value) {
  Check(sqlite3_bind_double(node_.mapped(), Parameter(name), value));
  return *this;
}

Query& Query::BindNull(const char* name) {
  Check(sqlite3_bind_null(node_.mapped(), Parameter(name)));
  return *this;
}

bool Query::Step() {
  const int result = sqlite3_step(node_.mapped());
  if (result == SQLITE_ROW) return true;
  if (result == SQLITE_DONE) return false;
  // The statement's own error: the connection's message belongs to it until the next call.
  Check(result);
  return false;
}

void Query::Execute() {
  // Rows are stepped through and discarded.
  while (Step()) {
  }
}

// Reset keeps the bindings, so a caller reusing the statement rebinds what changes.
void Query::Reset() { sqlite3_reset(node_.mapped()); }

int Query::ColumnCount() const { return sqlite3_column_count(node_.mapped()); }

std::string_view Query::ColumnName(int column) const {
  const char* name = sqlite3_column_name(node_.mapped(), column);
  return name ? std::string_view(name) : std::string_view();
}

int Query::ColumnIndex(std::string_view name) const {
  const int count = ColumnCount();
  for (int i = 0; i < count; ++i) {
    if (text::EqualsNoCase(ColumnName(i), name)) return i;
  }
  return -1;
}

int Query::Named(std::string_view column) const {
  const int index = ColumnIndex(column);
  if (index < 0) {
    throw std::logic_error("no column " + std::string(column) + " in: " + node_.key());
  }
  return index;
}

bool Query::IsNull(int column) const {
  return sqlite3_column_type(node_.mapped(), column) == SQLITE_NULL;
}

std::string Query::Text(int column) const {
  const auto* bytes = sqlite3_column_text(node_.mapped(), column);
  // A NULL column gives an empty text.
  if (!bytes) return {};
  return std::string(reinterpret_cast<const char*>(bytes),
                     static_cast<std::size_t>(sqlite3_column_bytes(node_.mapped(), column)));
}

std::int64_t Query::Int(int column) const { return sqlite3_column_int64(node_.mapped(), column); }

double Query::Real(int column) const { return sqlite3_column_double(node_.mapped(), column); }

// ---- Database ----

Database::Database(const std::filesystem::path& file) : file_(file) {
  const int result =
      sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (result != SQLITE_OK) {
    // The message belongs to the connection: it is copied before the connection is closed.
    const int code = db_ ? sqlite3_extended_errcode(db_) : result;
    const std::string message = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(result);
    sqlite3_close(db_);
    db_ = nullptr;
    throw DatabaseError(code, message);
  }
  sqlite3_extended_result_codes(db_, 1);
  sqlite3_busy_timeout(db_, kBusyTimeoutMs);
  // SQLite reads the file lazily; reading the schema now turns a file that is not a database
  // into an error at opening. A lock held by another process is no reason to refuse it.
  const int check = sqlite3_exec(db_, "PRAGMA schema_version", nullptr, nullptr, nullptr);
  // Extended codes are on, so the low byte holds the primary code: SQLITE_BUSY_SNAPSHOT, 517,
  // masks to SQLITE_BUSY, 5.
  if (check != SQLITE_OK && (check & 0xff) != SQLITE_BUSY && (check & 0xff) != SQLITE_LOCKED) {
    const int code = sqlite3_extended_errcode(db_);
    const std::string message = sqlite3_errmsg(db_);
    sqlite3_close(db_);
    db_ = nullptr;
    throw DatabaseError(code, message);
  }
}

Database::~Database() {
  // Cached statements are finalized before closing; sqlite3_close_v2 defers the close while any
  // other statement is still open.
  for (auto& [sql, stmt] : idle_) sqlite3_finalize(stmt);
  idle_.clear();
  sqlite3_close_v2(db_);
}

Query Database::Prepare(std::string_view sql) {
  auto found = idle_.find(sql);
  // Extracting the node takes the statement out of the cache, so two live Queries never share one
  // statement.
  if (found != idle_.end()) return Query(this, idle_.extract(found));
  sqlite3_stmt* stmt = nullptr;
  const int result = sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()),
                                        SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
  if (result != SQLITE_OK) {
    sqlite3_finalize(stmt);
    CheckResult(db_, result);
  }
  // Text that holds no statement, such as a lone comment, prepares to null.
  if (!stmt) throw std::logic_error("no statement in: " + std::string(sql));
  // A one-element map makes a fresh node, so a new statement travels in the same node type as a
  // cached one.
  Query::Idle holder;
  holder.emplace(std::string(sql), stmt);
  return Query(this, holder.extract(holder.begin()));
}

void Database::Return(Query::Idle::node_type node) {
  auto inserted = idle_.insert(std::move(node));
  // When the same SQL is already idle, the node is not inserted and its statement is finalized
  // instead.
  if (!inserted.inserted) sqlite3_finalize(inserted.node.mapped());
}

void Database::Execute(std::string_view sql) {
  const std::string text(sql);
  char* message = nullptr;
  const int result = sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &message);
  if (result != SQLITE_OK) {
    std::string why = message ? message : sqlite3_errstr(result);
    sqlite3_free(message);
    throw DatabaseError(sqlite3_extended_errcode(db_), why);
  }
}

std::int64_t Database::LastInsertRowId() const { return sqlite3_last_insert_rowid(db_); }

bool Database::AutoCommit() const { return sqlite3_get_autocommit(db_) != 0; }

// ---- Transaction ----

Transaction::Transaction(Database& db) : db_(db), savepoint_(!db.AutoCommit()) {
  // BEGIN IMMEDIATE takes the write lock at once. Inside an open transaction a savepoint nests
  // instead, with the same name at each level.
  db_.Execute(savepoint_ ? "SAVEPOINT unit" : "BEGIN IMMEDIATE");
}

Transaction::~Transaction() {
  if (!done_) Rollback();
}

void Transaction::Commit() {
  db_.Execute(savepoint_ ? "RELEASE unit" : "COMMIT");
  // done_ is set only after the commit succeeds; a throwing commit leaves it false, so the
  // destructor rolls back.
  done_ = true;
}

void Transaction::Rollback() noexcept {
  done_ = true;
  // SQLite may already have undone the whole transaction after some errors (a full disk, an I/O
  // error); then there is nothing left to roll back.
  if (db_.AutoCommit()) return;
  sqlite3* db = db_.Handle();
  if (savepoint_) {
    // ROLLBACK TO undoes the work but keeps the savepoint, so RELEASE then removes it. Errors are
    // ignored here because this runs from a destructor.
    sqlite3_exec(db, "ROLLBACK TO unit; RELEASE unit", nullptr, nullptr, nullptr);
  } else {
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
  }
}

}  // namespace orvanta::shoplink::store
