/*
 * Drives an ODBC driver for tests against the simulated server. The constructor allocates the
 * environment and connection handles, and Connect opens the connection with a string that
 * ConnectionString builds. Execute then runs one statement with bound parameters. It collects
 * every result set as text, along with row counts, into an OdbcOutcome that also carries the
 * driver's diagnostics. The destructor disconnects only after a successful Connect and frees the
 * handles in reverse order.
 */
#include "odbc_client.h"

#include <cstring>

namespace dbserver_sim::testing {
namespace {

// Reads records from 1 until SQLGetDiagRec fails and appends every message on its own line. The
// state comes from the first record, unless a later state that is not 01 replaces an 01 warning:
// records 01000 then 42000 give 42000. Called twice per outcome, it keeps the state already set.
void Diagnose(SQLSMALLINT type, SQLHANDLE handle, OdbcOutcome& out) {
  for (SQLSMALLINT i = 1;; ++i) {
    SQLCHAR state[6] = {};
    SQLINTEGER native = 0;
    SQLCHAR text[1024] = {};
    SQLSMALLINT length = 0;
    if (!SQL_SUCCEEDED(
            SQLGetDiagRec(type, handle, i, state, &native, text, sizeof text, &length))) {
      break;
    }
    // The first diagnostic that is no warning (01xxx) names the failure.
    const std::string code = reinterpret_cast<char*>(state);
    if (out.state.empty() || (out.state.starts_with("01") && !code.starts_with("01"))) {
      out.state = code;
      out.nativeError = native;
    }
    if (!out.message.empty()) out.message += "\n";
    out.message += reinterpret_cast<char*>(text);
  }
}

}  // namespace

OdbcClient::OdbcClient() {
  SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env_);
  // The ODBC version must be set on the environment before a connection handle is allocated from
  // it.
  SQLSetEnvAttr(env_, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
  SQLAllocHandle(SQL_HANDLE_DBC, env_, &dbc_);
  // Set before connecting, since it limits the login.
  SQLSetConnectAttr(dbc_, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(10), 0);
}

OdbcClient::~OdbcClient() {
  if (connected_) SQLDisconnect(dbc_);
  SQLFreeHandle(SQL_HANDLE_DBC, dbc_);
  SQLFreeHandle(SQL_HANDLE_ENV, env_);
}

std::string OdbcClient::ConnectionString(int port, const std::string& user,
                                         const std::string& password, const std::string& database,
                                         const std::string& tds) {
  std::string s = std::string("DRIVER=") + kFreeTdsDriver +
                  ";SERVER=127.0.0.1;PORT=" + std::to_string(port) + ";UID=" + user +
                  ";PWD=" + password + ";TDS_Version=" + tds + ";ClientCharset=UTF-8";
  // Without a database, the login's default one is used.
  if (!database.empty()) s += ";DATABASE=" + database;
  return s;
}

OdbcOutcome OdbcClient::Connect(const std::string& connectionString) {
  OdbcOutcome out;
  SQLCHAR done[1024];
  SQLSMALLINT length = 0;
  const SQLRETURN rc = SQLDriverConnect(
      dbc_, nullptr, reinterpret_cast<SQLCHAR*>(const_cast<char*>(connectionString.c_str())),
      SQL_NTS, done, sizeof done, &length, SQL_DRIVER_NOPROMPT);
  // connected_ follows success, so the destructor only disconnects a live connection.
  out.ok = SQL_SUCCEEDED(rc);
  connected_ = out.ok;
  // Diagnostics are read on success too, so warnings still reach the outcome.
  Diagnose(SQL_HANDLE_DBC, dbc_, out);
  return out;
}

OdbcOutcome OdbcClient::Execute(const std::string& sql,
                                const std::vector<OdbcParameter>& parameters, bool prepare,
                                int timeoutSeconds) {
  OdbcOutcome out;
  SQLHSTMT stmt = SQL_NULL_HSTMT;
  SQLAllocHandle(SQL_HANDLE_STMT, dbc_, &stmt);
  if (timeoutSeconds > 0) {
    SQLSetStmtAttr(stmt, SQL_ATTR_QUERY_TIMEOUT,
                   reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(timeoutSeconds)), 0);
  }
  // The bound buffers live until the statement has run.
  std::vector<std::string> texts(parameters.size());
  std::vector<SQLINTEGER> numbers(parameters.size());
  std::vector<SQL_TIMESTAMP_STRUCT> stamps(parameters.size());
  std::vector<SQLLEN> lengths(parameters.size());
  // Parameter i binds to marker i+1, as ODBC counts from 1. The vectors were sized once and never
  // grow, so the bound addresses stay fixed.
  for (std::size_t i = 0; i < parameters.size(); ++i) {
    const auto n = static_cast<SQLUSMALLINT>(i + 1);
    if (const auto* s = std::get_if<std::string>(&parameters[i])) {
      texts[i] = *s;
      lengths[i] = static_cast<SQLLEN>(texts[i].size());
      // An empty string binds with column size 1 and length 0.
      SQLBindParameter(stmt, n, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR,
                       std::max<SQLULEN>(texts[i].size(), 1), 0, texts[i].data(),
                       static_cast<SQLLEN>(texts[i].size()), &lengths[i]);
    } else if (const auto* v = std::get_if<int>(&parameters[i])) {
      numbers[i] = *v;
      lengths[i] = 0;
      SQLBindParameter(stmt, n, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, &numbers[i], 0,
                       &lengths[i]);
    } else {
      const Timestamp& t = std::get<Timestamp>(parameters[i]);
      stamps[i] = SQL_TIMESTAMP_STRUCT{static_cast<SQLSMALLINT>(t.year),
                                       static_cast<SQLUSMALLINT>(t.month),
                                       static_cast<SQLUSMALLINT>(t.day),
                                       static_cast<SQLUSMALLINT>(t.hour),
                                       static_cast<SQLUSMALLINT>(t.minute),
                                       static_cast<SQLUSMALLINT>(t.second),
                                       0};
      lengths[i] = sizeof(SQL_TIMESTAMP_STRUCT);
      // The fraction field is always 0, so only whole seconds are sent.
      SQLBindParameter(stmt, n, SQL_PARAM_INPUT, SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP, 23, 3,
                       &stamps[i], 0, &lengths[i]);
    }
  }
  SQLCHAR* text = reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql.c_str()));
  SQLRETURN rc;
  if (prepare) {
    rc = SQLPrepare(stmt, text, SQL_NTS);
    if (SQL_SUCCEEDED(rc)) rc = SQLExecute(stmt);
  } else {
    rc = SQLExecDirect(stmt, text, SQL_NTS);
  }
  // SQL_NO_DATA, as from a statement that touched no rows, still counts as success.
  out.ok = SQL_SUCCEEDED(rc) || rc == SQL_NO_DATA;
  Diagnose(SQL_HANDLE_STMT, stmt, out);
  // Each result is handled in turn: one with columns becomes a table, otherwise its row count is
  // read. SQLMoreResults moves on until no data or an error.
  while (SQL_SUCCEEDED(rc)) {
    SQLSMALLINT columns = 0;
    SQLNumResultCols(stmt, &columns);
    if (columns > 0) {
      ResultTable table;
      for (SQLSMALLINT c = 1; c <= columns; ++c) {
        SQLCHAR name[256] = {};
        SQLSMALLINT nameLength = 0, type = 0, digits = 0, nullable = 0;
        SQLULEN size = 0;
        SQLDescribeCol(stmt, c, name, sizeof name, &nameLength, &type, &size, &digits, &nullable);
        table.columns.emplace_back(reinterpret_cast<char*>(name));
      }
      while (SQL_SUCCEEDED(SQLFetch(stmt))) {
        std::vector<Cell> row;
        for (SQLSMALLINT c = 1; c <= columns; ++c) {
          char buffer[8192];
          SQLLEN got = 0;
          // Every value is read as text; at most 8191 bytes are kept, up to the first zero byte.
          SQLGetData(stmt, static_cast<SQLUSMALLINT>(c), SQL_C_CHAR, buffer, sizeof buffer, &got);
          // NULL stays distinct from an empty string.
          if (got == SQL_NULL_DATA) {
            row.emplace_back(std::nullopt);
          } else {
            row.emplace_back(std::string(buffer, std::strlen(buffer)));
          }
        }
        table.rows.push_back(std::move(row));
      }
      out.results.push_back(std::move(table));
    } else {
      SQLLEN count = -1;
      SQLRowCount(stmt, &count);
      // A later count overwrites an earlier one; -1 leaves rowCount as it was.
      if (count >= 0) out.rowCount = static_cast<long>(count);
    }
    rc = SQLMoreResults(stmt);
    // A failing later result marks the whole outcome failed and adds its diagnostics, and the loop
    // then ends.
    if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA) {
      out.ok = false;
      Diagnose(SQL_HANDLE_STMT, stmt, out);
    }
  }
  SQLFreeHandle(SQL_HANDLE_STMT, stmt);
  return out;
}

}  // namespace dbserver_sim::testing
