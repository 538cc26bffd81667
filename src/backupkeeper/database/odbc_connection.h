#pragma once
// One connection to the database server through unixODBC, with time-outs on the login and on
// every statement, so that a server that never answers cannot hold the caller for ever.
// Parameters are bound, never spliced into the statement text.
#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace orvanta::backupkeeper::database {

// A failure of the driver or the server, with the server's own message text.
class EDatabaseError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The rows of a result, every value as text (nullopt for NULL).
struct Rows {
  std::vector<std::string> columns;  // lower case
  std::vector<std::vector<std::optional<std::string>>> values;

  std::size_t Size() const { return values.size(); }
  // The value of `column` (any case) in row `row`; empty for NULL or a missing column.
  std::string Text(std::size_t row, std::string_view column) const;
};

struct Timeouts {
  std::chrono::seconds login{5};
  std::chrono::seconds query{15};
};

// FreeTDS reads freetds.conf and a few environment variables before any connection string;
// pointing it at an empty configuration keeps the connection string the only source. Called once
// by each program before its first connection.
void IsolateFromFreeTdsConfiguration();

class OdbcConnection {
 public:
  // Connects; throws EDatabaseError when the driver or the server refuses, or the login times out.
  OdbcConnection(const std::string& connectionString, Timeouts timeouts);
  ~OdbcConnection();
  OdbcConnection(const OdbcConnection&) = delete;
  OdbcConnection& operator=(const OdbcConnection&) = delete;

  // Runs a statement that returns no rows (or whose rows are not wanted).
  void Execute(std::string_view sql, const std::vector<std::string>& parameters = {},
               std::optional<std::chrono::seconds> timeout = std::nullopt);
  // Runs a query and reads its first result set (at most `maxRows` rows).
  Rows Query(std::string_view sql, const std::vector<std::string>& parameters = {},
             std::size_t maxRows = 10000);

  // False once a statement failed in a way that leaves the connection unusable.
  bool Alive() const { return alive_; }

 private:
  struct Statement;
  void RunOn(Statement& statement, std::string_view sql, const std::vector<std::string>& parameters,
             std::chrono::seconds timeout);

  void* environment_ = nullptr;
  void* connection_ = nullptr;
  Timeouts timeouts_;
  bool alive_ = true;
};

}  // namespace orvanta::backupkeeper::database
