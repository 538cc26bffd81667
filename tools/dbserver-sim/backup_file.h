#pragma once
// What BACKUP DATABASE writes: a text file holding the database's name, the time of the backup
// and the database's content (its tables and rows). WITH INIT replaces the file (through a
// temporary file, so a reader never sees half a backup); without it the backup set is added at
// the end, as the server appends to a backup device.
#include <filesystem>
#include <string>

#include "sql_value.h"

namespace dbserver_sim {

// The first line of every backup set.
inline constexpr char kBackupHeading[] = "dbserver-sim backup";

std::string BackupSet(const std::string& database, DateTime at, const std::string& content);

// Writes the set to `path`. Throws SqlError 3201 (with the operating system's reason) when the
// folder is missing or the file cannot be written.
void WriteBackup(const std::filesystem::path& path, const std::string& set, bool init);

}  // namespace dbserver_sim
