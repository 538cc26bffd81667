/*
 * Wraps an ODBC connection, as used with the FreeTDS driver, for running parameterised statements
 * and reading results as text. The constructor connects with the login time-out and then switches
 * to the query time-out. Execute and Query both go through RunOn, which binds the parameters and
 * executes on a fresh statement handle that is freed when the call ends. Errors are raised as
 * EDatabaseError carrying the server's joined messages, and SQLSTATEs meaning a lost connection
 * clear alive_. Query lowercases column names so Rows::Text can find a column whatever case it is
 * asked in.
 */
#include "backupkeeper/database/odbc_connection.h"

#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace orvanta::backupkeeper::database {
namespace {

// Cap on the joined diagnostic text.
constexpr std::size_t kMaxErrorBytes = 400;
// Per-value cap, 65536 bytes; bytes read past it are dropped.
constexpr std::size_t kMaxValueBytes = std::size_t{64} * 1024;

// The diagnostic records of a handle, joined: the server's messages without the driver's
// bracketed prefixes.
std::string Diagnostics(SQLSMALLINT type, SQLHANDLE handle, bool* connectionLost = nullptr) {
  std::string text;
  // At most five records are read; the loop stops at the first record SQLGetDiagRec cannot return.
  for (SQLSMALLINT record = 1; record <= 5; ++record) {
    SQLCHAR state[6] = {};
    SQLINTEGER native = 0;
    SQLCHAR message[512] = {};
    SQLSMALLINT length = 0;
    if (!SQL_SUCCEEDED(SQLGetDiagRec(type, handle, record, state, &native, message, sizeof message,
                                     &length))) {
      break;
    }
    // Length is clamped to 0..511, the buffer less its terminator, so a message longer than the
    // buffer is cut rather than read past the end.
    std::string_view line(
        reinterpret_cast<const char*>(message),
        std::min<std::size_t>(static_cast<std::size_t>(std::max<SQLSMALLINT>(length, 0)),
                              sizeof message - 1));
    // Example: "[FreeTDS][SQL Server]Login failed" becomes "Login failed"; an unclosed '[' stops
    // the stripping.
    while (!line.empty() && line.front() == '[') {
      const auto close = line.find(']');
      if (close == std::string_view::npos) break;
      line.remove_prefix(close + 1);
    }
    const std::string_view code(reinterpret_cast<const char*>(state), 5);
    // SQLSTATE class 08 is a connection error, HYT00 and HYT01 are time-outs; any one record with
    // these marks the connection as lost.
    if (connectionLost != nullptr &&
        (code.starts_with("08") || code == "HYT00" || code == "HYT01")) {
      *connectionLost = true;
    }
    if (!text.empty()) text += "; ";
    text += line;
  }
  if (text.size() > kMaxErrorBytes) text.resize(kMaxErrorBytes);
  // Falls back to a fixed text when no record was readable, so the exception message is never
  // empty.
  return text.empty() ? std::string("database error") : text;
}

}  // namespace

// Returns an empty string for a row out of range, an unknown column or a NULL value; with
// duplicate column names the first one wins.
std::string Rows::Text(std::size_t row, std::string_view column) const {
  if (row >= values.size()) return {};
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (columns[i].size() != column.size()) continue;
    if (!std::equal(column.begin(), column.end(), columns[i].begin(), [](char a, char b) {
          // Only the requested name is lowercased, because Query already stored the column names
          // in lower case.
          return std::tolower(static_cast<unsigned char>(a)) == b;
        })) {
      continue;
    }
    return values[row][i].value_or("");
  }
  return {};
}

// Points both FreeTDS configuration files at /dev/null and removes the TDS* overrides, so only the
// connection string decides how the connection is made.
void IsolateFromFreeTdsConfiguration() {
  setenv("FREETDSCONF", "/dev/null", 1);
  setenv("FREETDS", "/dev/null", 1);
  unsetenv("TDSVER");
  unsetenv("TDSPORT");
  unsetenv("TDSHOST");
  unsetenv("TDSQUERY");
  // A dump file would hold the login packet.
  unsetenv("TDSDUMP");
  unsetenv("TDSDUMPCONFIG");
}

// Owns one statement handle and the parameter buffers bound to it; the handle is freed when the
// Statement leaves scope, including when RunOn throws.
struct OdbcConnection::Statement {
  SQLHSTMT handle = SQL_NULL_HSTMT;
  // The driver reads bound values through pointers at execution time, so the copies and their
  // lengths must live in the Statement until it is freed.
  std::vector<std::string> boundValues;
  std::vector<SQLLEN> lengths;
  ~Statement() {
    if (handle != SQL_NULL_HSTMT) SQLFreeHandle(SQL_HANDLE_STMT, handle);
  }
};

OdbcConnection::OdbcConnection(const std::string& connectionString, Timeouts timeouts)
    : timeouts_(timeouts) {
  SQLHENV env = SQL_NULL_HENV;
  if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env))) {
    throw EDatabaseError("cannot start ODBC");
  }
  environment_ = env;
  // ODBC requires the version attribute on the environment before a connection handle is allocated
  // from it.
  SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
  SQLHDBC dbc = SQL_NULL_HDBC;
  if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc))) {
    SQLFreeHandle(SQL_HANDLE_ENV, env);
    throw EDatabaseError("cannot start ODBC");
  }
  connection_ = dbc;
  // Zero or less is raised to one second, since a zero login time-out would mean no limit.
  const auto login = static_cast<SQLULEN>(std::max<std::int64_t>(1, timeouts.login.count()));
  SQLSetConnectAttr(dbc, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(login), 0);
  // FreeTDS waits for the login's answers by the connection time-out (and as long again for the
  // server to take back a cancelled login): during the login that is the login time-out.
  SQLSetConnectAttr(dbc, SQL_ATTR_CONNECTION_TIMEOUT, reinterpret_cast<SQLPOINTER>(login), 0);
  // SQLDriverConnect takes a non-const buffer, so the string is copied and the copy, which can
  // hold the login, is zeroed straight after use.
  std::string text = connectionString;
  SQLCHAR out[1024];
  SQLSMALLINT outLength = 0;
  const SQLRETURN result = SQLDriverConnect(dbc, nullptr, reinterpret_cast<SQLCHAR*>(text.data()),
                                            static_cast<SQLSMALLINT>(text.size()), out, sizeof out,
                                            &outLength, SQL_DRIVER_NOPROMPT);
  std::fill(text.begin(), text.end(), '\0');
  if (!SQL_SUCCEEDED(result)) {
    const std::string reason = Diagnostics(SQL_HANDLE_DBC, dbc);
    // The destructor does not run for a throwing constructor, so both handles are freed here,
    // connection before environment.
    SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    SQLFreeHandle(SQL_HANDLE_ENV, env);
    throw EDatabaseError(reason);
  }
  // Once connected, the connection time-out follows the query time-out instead of the login one.
  SQLSetConnectAttr(dbc, SQL_ATTR_CONNECTION_TIMEOUT,
                    reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(timeouts.query.count())), 0);
}

OdbcConnection::~OdbcConnection() {
  // Disconnect, then free the connection handle, then the environment, the reverse of their
  // allocation.
  SQLDisconnect(static_cast<SQLHDBC>(connection_));
  SQLFreeHandle(SQL_HANDLE_DBC, static_cast<SQLHDBC>(connection_));
  SQLFreeHandle(SQL_HANDLE_ENV, static_cast<SQLHENV>(environment_));
}

void OdbcConnection::RunOn(Statement& statement, std::string_view sql,
                           const std::vector<std::string>& parameters,
                           std::chrono::seconds timeout) {
  if (!SQL_SUCCEEDED(
          SQLAllocHandle(SQL_HANDLE_STMT, static_cast<SQLHDBC>(connection_), &statement.handle))) {
    // Failing to get a statement handle is taken as a dead connection.
    alive_ = false;
    throw EDatabaseError(Diagnostics(SQL_HANDLE_DBC, connection_));
  }
  SQLSetStmtAttr(statement.handle, SQL_ATTR_QUERY_TIMEOUT,
                 reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(timeout.count())), 0);
  statement.boundValues = parameters;
  statement.lengths.assign(parameters.size(), 0);
  for (std::size_t i = 0; i < parameters.size(); ++i) {
    std::string& value = statement.boundValues[i];
    statement.lengths[i] = static_cast<SQLLEN>(value.size());
    // An empty value still binds with a column size of 1 and a length of 0.
    const SQLULEN columnSize = std::max<SQLULEN>(1, value.size());
    if (!SQL_SUCCEEDED(SQLBindParameter(statement.handle, static_cast<SQLUSMALLINT>(i + 1),
                                        SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, columnSize, 0,
                                        value.data(), static_cast<SQLLEN>(value.size()),
                                        &statement.lengths[i]))) {
      throw EDatabaseError(Diagnostics(SQL_HANDLE_STMT, statement.handle));
    }
  }
  // Copied because SQLExecDirect takes a non-const buffer.
  std::string text(sql);
  const SQLRETURN result = SQLExecDirect(statement.handle, reinterpret_cast<SQLCHAR*>(text.data()),
                                         static_cast<SQLINTEGER>(text.size()));
  // ODBC 3 returns SQL_NO_DATA for a searched statement that touched no rows, which is not an
  // error here.
  if (result == SQL_NO_DATA) return;
  if (!SQL_SUCCEEDED(result)) {
    bool lost = false;
    std::string reason = Diagnostics(SQL_HANDLE_STMT, statement.handle, &lost);
    if (lost) alive_ = false;
    throw EDatabaseError(reason);
  }
}

void OdbcConnection::Execute(std::string_view sql, const std::vector<std::string>& parameters,
                             std::optional<std::chrono::seconds> timeout) {
  Statement statement;
  RunOn(statement, sql, parameters, timeout.value_or(timeouts_.query));
  // Walk every result so that an error raised after the first one (a backup's failure comes
  // after its progress messages) is seen.
  for (;;) {
    const SQLRETURN more = SQLMoreResults(statement.handle);
    if (more == SQL_NO_DATA) break;
    if (!SQL_SUCCEEDED(more)) {
      bool lost = false;
      std::string reason = Diagnostics(SQL_HANDLE_STMT, statement.handle, &lost);
      if (lost) alive_ = false;
      throw EDatabaseError(reason);
    }
  }
}

Rows OdbcConnection::Query(std::string_view sql, const std::vector<std::string>& parameters,
                           std::size_t maxRows) {
  Statement statement;
  // Queries always use the connection's query time-out; only Execute can override it.
  RunOn(statement, sql, parameters, timeouts_.query);
  Rows rows;
  SQLSMALLINT count = 0;
  SQLNumResultCols(statement.handle, &count);
  for (SQLSMALLINT c = 1; c <= count; ++c) {
    SQLCHAR name[256] = {};
    SQLSMALLINT nameLength = 0;
    SQLSMALLINT type = 0;
    SQLULEN size = 0;
    SQLSMALLINT digits = 0;
    SQLSMALLINT nullable = 0;
    SQLDescribeCol(statement.handle, c, name, sizeof name, &nameLength, &type, &size, &digits,
                   &nullable);
    std::string column(reinterpret_cast<const char*>(name));
    for (char& ch : column) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    rows.columns.push_back(std::move(column));
  }
  for (;;) {
    const SQLRETURN fetched = SQLFetch(statement.handle);
    if (fetched == SQL_NO_DATA) break;
    if (!SQL_SUCCEEDED(fetched)) {
      bool lost = false;
      std::string reason = Diagnostics(SQL_HANDLE_STMT, statement.handle, &lost);
      if (lost) alive_ = false;
      throw EDatabaseError(reason);
    }
    // Rows past maxRows are still fetched but dropped, so the whole result is walked and a later
    // error is still raised.
    if (rows.values.size() >= maxRows) continue;
    std::vector<std::optional<std::string>> row;
    for (SQLSMALLINT c = 1; c <= count; ++c) {
      std::string value;
      bool isNull = false;
      char buffer[4096];
      for (;;) {
        SQLLEN indicator = 0;
        const SQLRETURN got =
            SQLGetData(statement.handle, c, SQL_C_CHAR, buffer, sizeof buffer, &indicator);
        if (got == SQL_NO_DATA) break;
        if (!SQL_SUCCEEDED(got))
          throw EDatabaseError(Diagnostics(SQL_HANDLE_STMT, statement.handle));
        if (indicator == SQL_NULL_DATA) {
          isNull = true;
          break;
        }
        // Each full chunk holds 4095 bytes plus a terminator. Example: a 10000-byte value reads
        // 4095 (indicator 10000), 4095 (indicator 5905), then 1810, ending with SQL_SUCCESS.
        const std::size_t piece =
            (indicator == SQL_NO_TOTAL || indicator >= static_cast<SQLLEN>(sizeof buffer))
                ? sizeof buffer - 1
                : static_cast<std::size_t>(indicator);
        // The check is made before appending, so a kept value can exceed the cap by up to one
        // chunk; the rest is read and discarded.
        if (value.size() < kMaxValueBytes) value.append(buffer, piece);
        // SQL_SUCCESS_WITH_INFO means the value was cut and more remains, so the loop calls
        // SQLGetData again.
        if (got == SQL_SUCCESS) break;
      }
      row.push_back(isNull ? std::nullopt : std::optional<std::string>(std::move(value)));
    }
    rows.values.push_back(std::move(row));
  }
  return rows;
}

}  // namespace orvanta::backupkeeper::database
