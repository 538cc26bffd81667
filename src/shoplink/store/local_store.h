#pragma once
// shoplink's local store: the one SQLite connection to vuveri.db in the program folder, and the
// application log beside it.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "shoplink/store/schema.h"
#include "shoplink/store/shop_log.h"
#include "shoplink/store/sqlite_database.h"

namespace orvanta::shoplink::store {

inline constexpr std::string_view kDatabaseFileName = "vuveri.db";

class LocalStore {
 public:
  // Opens vuveri.db in the program folder, creating it when missing. Throws DatabaseError (a file
  // that is not a database, a folder that cannot be written, ...): the program cannot start.
  explicit LocalStore(std::filesystem::path programFolder,
                      platform::Clock clock = platform::LocalNow);

  // The connection; DatabaseError when a Recreate could not open the new file.
  Database& Db();
  const ShopLog& Log() const { return log_; }
  // The time of the store's clock: rows written now carry it.
  platform::LocalTime Now() const { return log_.Now(); }
  const std::filesystem::path& Folder() const { return folder_; }
  const std::filesystem::path& DatabaseFile() const { return file_; }

  // Closes the connection, deletes the database file and opens it again: an empty database.
  // Every Query of the old connection must have ended. Throws DatabaseError when the new file
  // cannot be opened; the store then has no connection until a later Recreate succeeds.
  void Recreate();

 private:
  std::filesystem::path folder_;
  std::filesystem::path file_;
  ShopLog log_;
  std::unique_ptr<Database> db_;
};

// A date and time as the store's rows hold it, the text SQLite's datetime() writes:
// "yyyy-mm-dd hh:nn:ss".
std::string StoreTime(const platform::LocalTime& t);

// What the start-up preparation did.
struct PrepareReport {
  std::vector<ScriptFailure> scriptFailures;  // "already exists" on every start after the first
  std::vector<std::string> addedColumns;      // "TABLE.COLUMN"
};

// The start-up order: this hour's backup, the schema script, the columns an older database lacks
// (logged), then the log and txt folders. Never throws for the schema: what fails is in the report
// and the columns that could not be added are logged.
PrepareReport PrepareStore(LocalStore& store);

}  // namespace orvanta::shoplink::store
