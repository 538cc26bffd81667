#pragma once
// The server's databases and their tables, in memory, and with a data folder also on disk: one
// JSON file per database ("<name>.json"), rewritten whole (through a temporary file) after each
// change, so a restart finds the plan table and the databases as they were.
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "sql_syntax.h"
#include "sql_value.h"

namespace dbserver_sim {

struct Table {
  std::string name;
  int objectId = 0;
  DateTime created;
  std::vector<ColumnDefinition> columns;
  std::vector<std::vector<Value>> rows;
  std::int64_t nextIdentity = 1;

  // The column's index, or nullopt; names compare without regard to case.
  std::optional<std::size_t> ColumnIndex(std::string_view column) const;
};

struct Database {
  std::string name;
  int id = 0;
  DateTime created;
  std::vector<Table> tables;

  Table* FindTable(std::string_view table);
};

// The system databases every server has; master keeps the plan table.
inline constexpr const char* kSystemDatabases[] = {"master", "tempdb", "model", "msdb"};

// Database names the stand-in accepts: 1 to 128 letters, digits and _ (the front desk's are
// like "vemarv7_2024"), so a name never leaves the data folder.
bool IsPlainDatabaseName(std::string_view name);

class DatabaseStore {
 public:
  // Loads every "<name>.json" of `dataFolder` (when given), then adds the system databases and
  // `names` that are not there yet. Throws std::runtime_error for a file that cannot be read.
  DatabaseStore(const std::vector<std::string>& names,
                std::optional<std::filesystem::path> dataFolder, orvanta::platform::Clock clock);

  // Everything below is called with Lock() held.
  std::unique_lock<std::mutex> Lock() { return std::unique_lock<std::mutex>(mutex_); }
  Database* Find(std::string_view name);
  const std::vector<Database>& Databases() const { return databases_; }
  // Writes the database's file (with a data folder); throws std::runtime_error on failure.
  void Save(const Database& database) const;
  // The database's content as the backup file holds it (its tables and rows, as JSON).
  std::string Content(const Database& database) const;
  int NextObjectId() { return nextObjectId_++; }
  DateTime Now() const { return DateTimeOf(clock_()); }

 private:
  void Load(const std::filesystem::path& file);

  std::mutex mutex_;
  std::vector<Database> databases_;
  std::optional<std::filesystem::path> dataFolder_;
  orvanta::platform::Clock clock_;
  int nextObjectId_ = 1000;
};

}  // namespace dbserver_sim
