#pragma once
// Runs a batch of statements against the databases and says what each did: the rows of a
// SELECT, the count of an INSERT, UPDATE or DELETE, the server's messages and errors. A batch
// that cannot be parsed runs nothing; a statement that fails leaves its table as it was and
// the batch goes on with the next, as the server does.
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "database_store.h"
#include "sql_error.h"
#include "sql_value.h"

namespace dbserver_sim {

struct ResultColumn {
  std::string name;
  SqlType type;
};

struct ResultSet {
  std::vector<ResultColumn> columns;
  std::vector<std::vector<Value>> rows;
};

// The statement kinds of a DONE token's CurCmd.
enum class CommandKind : std::uint16_t {
  kOther = 0,
  kSelect = 0xC1,
  kInsert = 0xC3,
  kDelete = 0xC4,
  kUpdate = 0xC5,
};

struct StatementResult {
  CommandKind command = CommandKind::kOther;
  std::vector<ServerMessage> messages;  // information first; an error last
  bool failed = false;
  std::optional<ResultSet> rows;
  std::optional<std::int64_t> rowCount;
  struct DatabaseChange {
    std::string to, from;
  };
  std::optional<DatabaseChange> databaseChange;  // USE changed the connection's database
};

// What one connection carries from batch to batch.
struct SessionState {
  std::string database = "master";
  std::optional<std::int64_t> lastIdentity;
  int spid = 51;
};

// Backups refused on request: every backup, or those of the databases named.
struct BackupFaults {
  bool all = false;
  std::set<std::string> databases;  // lower case
};

// Bounds on what clients may store.
inline constexpr std::size_t kMaxTablesPerDatabase = 256;
inline constexpr std::size_t kMaxRowsPerTable = 100000;

class SqlEngine {
 public:
  SqlEngine(DatabaseStore& store, BackupFaults faults)
      : store_(store), faults_(std::move(faults)) {}

  // `parameters` maps "@P1" (any case) to its value.
  std::vector<StatementResult> Run(std::string_view sql, SessionState& session,
                                   const std::map<std::string, Value>& parameters);
  // The database's name as the server spells it, or nullopt when there is none of that name.
  std::optional<std::string> DatabaseNamed(std::string_view name);

 private:
  DatabaseStore& store_;
  BackupFaults faults_;
};

}  // namespace dbserver_sim
