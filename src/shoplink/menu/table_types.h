#pragma once
// The table types of ZHUOTLX. ParentID is kept as loaded; the windows show it but never write it.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "shoplink/store/sqlite_database.h"

namespace orvanta::shoplink::menu {

struct TableType {
  std::string id;
  std::string name;
  std::string englishName;
  std::string parentId;
};

// Every type in the order stored (the type window's rows).
std::vector<TableType> AllTableTypes(store::Database& db);
// Every type ordered by parent and identifier (the table window's type tree).
std::vector<TableType> TableTypesForTree(store::Database& db);

// Stores a new type with an empty parent.
void InsertTableType(store::Database& db, const TableType& type);
// Rewrites the identifier and names of the type stored under oldId; the parent stays.
void UpdateTableType(store::Database& db, std::string_view oldId, const TableType& type);
std::int64_t TablesOfTypeCount(store::Database& db, std::string_view id);
void DeleteTableType(store::Database& db, std::string_view id);

}  // namespace orvanta::shoplink::menu
