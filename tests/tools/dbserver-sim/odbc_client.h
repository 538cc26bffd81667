#pragma once
// A small ODBC client for the tests: unixODBC with the FreeTDS driver loaded by its path (no
// odbcinst registration), statements with bound parameters, every result set read as text.
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <sql.h>
#include <sqlext.h>

namespace dbserver_sim::testing {

// The FreeTDS ODBC driver as Debian installs it.
inline constexpr char kFreeTdsDriver[] = "/usr/lib/x86_64-linux-gnu/odbc/libtdsodbc.so";

struct Timestamp {
  int year, month, day, hour, minute, second;
};
// Bound with SQLBindParameter as text (SQL_VARCHAR), a whole number (SQL_INTEGER) or a
// date-time (SQL_TYPE_TIMESTAMP).
using OdbcParameter = std::variant<std::string, int, Timestamp>;

using Cell = std::optional<std::string>;  // nullopt: NULL

struct ResultTable {
  std::vector<std::string> columns;
  std::vector<std::vector<Cell>> rows;
};

struct OdbcOutcome {
  bool ok = false;
  std::string state;     // SQLSTATE of the first diagnostic
  long nativeError = 0;  // the server's error number
  std::string message;   // every diagnostic's text, one per line
  std::vector<ResultTable> results;
  long rowCount = -1;  // of the last statement that counted rows
};

class OdbcClient {
 public:
  OdbcClient();
  ~OdbcClient();
  OdbcClient(const OdbcClient&) = delete;
  OdbcClient& operator=(const OdbcClient&) = delete;

  // "DRIVER=...;SERVER=127.0.0.1;PORT=...;UID=...;PWD=...;TDS_Version=7.4;ClientCharset=UTF-8"
  static std::string ConnectionString(int port, const std::string& user,
                                      const std::string& password, const std::string& database = "",
                                      const std::string& tds = "7.4");
  OdbcOutcome Connect(const std::string& connectionString);
  // SQLExecDirect, or with parameters SQLPrepare + SQLExecute when `prepare`.
  // `timeoutSeconds` > 0 sets the statement's query timeout.
  OdbcOutcome Execute(const std::string& sql, const std::vector<OdbcParameter>& parameters = {},
                      bool prepare = false, int timeoutSeconds = 0);
  bool Connected() const { return connected_; }

 private:
  SQLHENV env_ = SQL_NULL_HENV;
  SQLHDBC dbc_ = SQL_NULL_HDBC;
  bool connected_ = false;
};

}  // namespace dbserver_sim::testing
