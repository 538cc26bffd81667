/*
 * Checks database names and builds the BACKUP statement, whose database cannot be bound as a
 * parameter.
 */
#include "backupkeeper/database/sql_server_dialect.h"

namespace orvanta::backupkeeper::database {
namespace {

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool SqlServerDialect::IsDatabaseName(std::string_view name) {
  if (name.empty() || name.size() > 128) return false;
  // The first character may not be a digit or '$', although the loop below allows both later in
  // the name.
  if (!IsAsciiLetter(name.front()) && name.front() != '_' && name.front() != '@' &&
      name.front() != '#') {
    return false;
  }
  for (char c : name) {
    if (!IsAsciiLetter(c) && !IsDigit(c) && c != '_' && c != '@' && c != '#' && c != '$') {
      return false;
    }
  }
  return true;
}

std::optional<std::string> SqlServerDialect::BackupStatement(std::string_view database,
                                                             std::string_view path) {
  if (!IsDatabaseName(database)) return std::nullopt;
  std::string statement = "BACKUP DATABASE [";
  statement += database;
  statement += "] TO DISK = N'";
  // Doubles each single quote so the path stays one N'...' literal: O'Neil becomes O''Neil. The
  // database needs no escaping, because a name that passed IsDatabaseName holds no ']'.
  for (char c : path) {
    statement += c;
    if (c == '\'') statement += '\'';
  }
  statement += "' WITH INIT";
  return statement;
}

}  // namespace orvanta::backupkeeper::database
