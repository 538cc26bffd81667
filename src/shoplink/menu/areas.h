#pragma once
// The areas of KONGJ that the dining tables stand in.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "shoplink/store/sqlite_database.h"

namespace orvanta::shoplink::menu {

struct Area {
  std::string id;
  std::string name;
  std::string englishName;
};

// Every area in the order stored (the area window's rows).
std::vector<Area> AllAreas(store::Database& db);
// Every area ordered by identifier (the table window's area list).
std::vector<Area> AreasById(store::Database& db);

void InsertArea(store::Database& db, const Area& area);
// Rewrites the area stored under oldId; its identifier may change with it.
void UpdateArea(store::Database& db, std::string_view oldId, const Area& area);
std::int64_t TablesInArea(store::Database& db, std::string_view id);
void DeleteArea(store::Database& db, std::string_view id);

}  // namespace orvanta::shoplink::menu
