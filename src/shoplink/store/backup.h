#pragma once
// The hourly copy of the store: dbbackup\vuveri_<yyyymmdd_hh> in the program folder, at most one
// per clock hour, taken with SQLite's online backup API so that a copy is never torn, and
// written under a temporary name first so that a process killed mid-copy leaves no half file
// under the backup's name.
#include <filesystem>
#include <string>

#include "platform/clock.h"
#include "shoplink/store/local_store.h"

namespace orvanta::shoplink::store {

struct BackupOutcome {
  enum Kind { kMade, kAlreadyThere, kFailed };
  Kind kind = kFailed;
  std::filesystem::path file;  // the hour's backup file
  std::string error;           // kFailed: why (also written to the log)
};

// The backup file for a time.
std::filesystem::path BackupFileFor(const std::filesystem::path& programFolder,
                                    const platform::LocalTime& t);

// Makes this hour's copy when it does not exist yet (an existing one is never
// overwritten). With `recreate` the database is then emptied (LocalStore::Recreate); the caller
// runs the schema script. A failed copy is logged and the program goes on.
BackupOutcome BackupDatabase(LocalStore& store, bool recreate);

// Copies the open database into `target` (replaced when it exists) through the backup API, via a
// temporary file beside it. Throws DatabaseError or std::runtime_error.
void CopyDatabase(Database& source, const std::filesystem::path& target);

}  // namespace orvanta::shoplink::store
