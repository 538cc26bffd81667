/*
 * Builds on demand the rows of two catalog tables that a query can name: sysobjects lists each
 * user table of the given database and sysdatabases each database in the store. Each call makes a
 * fresh Table from the current state, and names are matched without regard to case. Any other name
 * gives nullopt.
 */
#include "system_tables.h"

#include "text/gbk_width.h"

namespace dbserver_sim {
namespace {

// Every catalog column is nullable and is neither identity nor key.
ColumnDefinition Column(std::string name, TypeKind kind, int length = 0) {
  return ColumnDefinition{std::move(name), SqlType{kind, length}, false, false, true};
}

}  // namespace

std::optional<Table> SystemTable(std::string_view name, const Database& database,
                                 const DatabaseStore& store) {
  Table t;
  t.name = std::string(name);
  if (orvanta::text::EqualsNoCase(name, "sysobjects")) {
    t.columns = {Column("name", TypeKind::kNVarChar, 128), Column("id", TypeKind::kInt),
                 Column("xtype", TypeKind::kChar, 2),      Column("uid", TypeKind::kSmallInt),
                 Column("type", TypeKind::kChar, 2),       Column("crdate", TypeKind::kDateTime)};
    // Values follow the column order above. "U " fills char(2) exactly, and uid is always 1.
    for (const Table& user : database.tables) {
      t.rows.push_back({user.name, std::int64_t{user.objectId}, std::string("U "), std::int64_t{1},
                        std::string("U "), user.created});
    }
    return t;
  }
  if (orvanta::text::EqualsNoCase(name, "sysdatabases")) {
    t.columns = {Column("name", TypeKind::kNVarChar, 128), Column("dbid", TypeKind::kSmallInt),
                 Column("crdate", TypeKind::kDateTime), Column("cmptlevel", TypeKind::kTinyInt),
                 Column("filename", TypeKind::kNVarChar, 260)};
    // One row per database, with a fixed compatibility level and a file path built from the
    // database name.
    for (const Database& db : store.Databases()) {
      t.rows.push_back(
          {db.name, std::int64_t{db.id}, db.created, std::int64_t{150},
           "C:\\Program Files\\Microsoft SQL Server\\MSSQL15.MSSQLSERVER\\MSSQL\\DATA\\" + db.name +
               ".mdf"});
    }
    return t;
  }
  return std::nullopt;
}

}  // namespace dbserver_sim
