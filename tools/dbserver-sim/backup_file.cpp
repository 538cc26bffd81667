/*
 * Builds a backup set as plain text, with the heading, database name and time lines ahead of the
 * content. Writing it first checks that the folder exists and that the path is not itself a
 * folder. Every failure becomes the server's error 3201 with an operating-system style reason.
 */
#include "backup_file.h"

#include "platform/files.h"
#include "sql_error.h"

namespace dbserver_sim {
namespace {

SqlError CannotOpen(const std::filesystem::path& path, const std::string& reason) {
  return SqlError(
      3201, 1, 16,
      "Cannot open backup device '" + path.string() + "'. Operating system error " + reason + ".");
}

}  // namespace

std::string BackupSet(const std::string& database, DateTime at, const std::string& content) {
  return std::string(kBackupHeading) + "\ndatabase: " + database + "\ntime: " + ValueText(at) +
         "\n" + content;
}

void WriteBackup(const std::filesystem::path& path, const std::string& set, bool init) {
  std::error_code ec;
  // A bare file name has no parent, so the current folder is checked instead.
  const std::filesystem::path folder = path.parent_path().empty() ? "." : path.parent_path();
  // An empty file name, as in a path ending in a separator, counts as a missing path.
  if (path.filename().empty() || !std::filesystem::is_directory(folder, ec)) {
    throw CannotOpen(path, "3(The system cannot find the path specified.)");
  }
  if (std::filesystem::is_directory(path, ec)) throw CannotOpen(path, "5(Access is denied.)");
  try {
    if (init) {
      orvanta::platform::WriteFileAtomically(path, set);
    } else {
      orvanta::platform::AppendToFile(path, set);
    }
  } catch (const std::exception&) {
    throw CannotOpen(path, "5(Access is denied.)");
  }
}

}  // namespace dbserver_sim
