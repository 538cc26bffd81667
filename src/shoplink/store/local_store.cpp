/*
 * LocalStore keeps the folder, the database path, the log and the connection. The connection sits
 * behind a unique_ptr so Recreate can close and reopen it. PrepareStore runs the start-up steps on
 * a store.
 */
#include "shoplink/store/local_store.h"
#include "platform/local_time.h"

#include "platform/file_names.h"
#include "shoplink/store/backup.h"

namespace orvanta::shoplink::store {

// Members start in declaration order, so folder_ is set before file_ resolves against it.
LocalStore::LocalStore(std::filesystem::path programFolder, platform::Clock clock)
    : folder_(std::move(programFolder)),
      file_(platform::ResolveName(folder_, kDatabaseFileName)),
      log_(folder_, std::move(clock)),
      db_(std::make_unique<Database>(file_)) {}

Database& LocalStore::Db() {
  if (!db_) throw DatabaseError(0, "the database " + file_.string() + " is not open");
  return *db_;
}

void LocalStore::Recreate() {
  // The connection closes first, then the database and its journal, WAL and shared-memory files
  // are removed with errors ignored, so the new file starts without old journals. If opening
  // fails, db_ stays empty and Db() throws.
  db_.reset();
  std::error_code ec;
  for (const char* suffix : {"", "-journal", "-wal", "-shm"}) {
    std::filesystem::remove(file_.string() + suffix, ec);
  }
  db_ = std::make_unique<Database>(file_);
}

// The log stamps its lines with the same text.
std::string StoreTime(const platform::LocalTime& t) { return platform::DateTimeText(t); }

PrepareReport PrepareStore(LocalStore& store) {
  // Its outcome is not checked, so a failed backup does not stop start-up.
  BackupDatabase(store, false);
  PrepareReport report;
  report.scriptFailures = RunSchemaScript(store.Db(), SchemaScript());
  try {
    report.addedColumns = AddMissingColumns(store.Db(), SchemaScript());
  } catch (const std::exception& e) {
    store.Log().Event(std::string("database: cannot add missing columns: ") + e.what());
  }
  for (const std::string& column : report.addedColumns) {
    store.Log().Event("database: added column " + column);
  }
  std::error_code ec;
  for (const char* folder : {"log", "txt"}) {
    std::filesystem::create_directories(platform::ResolveName(store.Folder(), folder), ec);
  }
  return report;
}

}  // namespace orvanta::shoplink::store
