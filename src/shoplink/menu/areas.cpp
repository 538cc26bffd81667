/*
 * Reads and edits the KONGJ rows through statements bound by name, and counts ZHUOT tables by area
 * so a caller can see whether an area is still used before deleting it.
 */
#include "shoplink/menu/areas.h"

namespace orvanta::shoplink::menu {

namespace {

// Columns are read by position, so each SELECT must list ID, Name and EName in that order.
std::vector<Area> ReadAreas(store::Query query) {
  std::vector<Area> areas;
  while (query.Step()) areas.push_back({query.Text(0), query.Text(1), query.Text(2)});
  return areas;
}

}  // namespace

std::vector<Area> AllAreas(store::Database& db) {
  // Ordered by rowid, not by ID.
  return ReadAreas(db.Prepare("SELECT ID,Name,EName FROM KONGJ ORDER BY rowid"));
}

std::vector<Area> AreasById(store::Database& db) {
  return ReadAreas(db.Prepare("SELECT ID,Name,EName FROM KONGJ ORDER BY ID"));
}

void InsertArea(store::Database& db, const Area& area) {
  db.Prepare("INSERT INTO KONGJ(ID,Name,EName) VALUES(@ID,@NAME,@ENAME)")
      .Bind("@ID", area.id)
      .Bind("@NAME", area.name)
      .Bind("@ENAME", area.englishName)
      .Execute();
}

// The WHERE uses oldId, so the ID column itself can change; ZHUOT rows keep whatever DESK_AREAID
// they had.
void UpdateArea(store::Database& db, std::string_view oldId, const Area& area) {
  db.Prepare("UPDATE KONGJ SET ID=@ID,Name=@NAME,EName=@ENAME WHERE ID=@OLDID")
      .Bind("@ID", area.id)
      .Bind("@NAME", area.name)
      .Bind("@ENAME", area.englishName)
      .Bind("@OLDID", oldId)
      .Execute();
}

std::int64_t TablesInArea(store::Database& db, std::string_view id) {
  store::Query query = db.Prepare("SELECT COUNT(*) FROM ZHUOT WHERE DESK_AREAID=@ID");
  query.Bind("@ID", id);
  // No row gives 0.
  return query.Step() ? query.Int(0) : 0;
}

void DeleteArea(store::Database& db, std::string_view id) {
  db.Prepare("DELETE FROM KONGJ WHERE ID=@ID").Bind("@ID", id).Execute();
}

}  // namespace orvanta::shoplink::menu
