#pragma once
// The dining tables of ZHUOT: number, name, type, area and seats.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shoplink/store/sqlite_database.h"

namespace orvanta::shoplink::menu {

struct DiningTable {
  std::string id;  // DESK_ID, the table number
  std::string name;
  std::string typeId;  // DESKCATE
  std::string areaId;  // DESK_AREAID
  std::optional<int> seats;
};

// Every table, or those of one type, in the order stored.
std::vector<DiningTable> AllTables(store::Database& db);
std::vector<DiningTable> TablesOfType(store::Database& db, std::string_view typeId);

// Stores a new table (DESKNAME1 empty).
void InsertTable(store::Database& db, const DiningTable& table);
// Rewrites the table stored under oldId; its number may change with it.
void UpdateTable(store::Database& db, std::string_view oldId, const DiningTable& table);
void DeleteTable(store::Database& db, std::string_view id);

}  // namespace orvanta::shoplink::menu
