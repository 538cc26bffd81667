/*
 * Reads and writes ZHUOTLX rows as TableType values. TablesOfTypeCount counts the ZHUOT rows whose
 * DESKCATE holds a type id; DeleteTableType removes the type without looking at them.
 */
#include "shoplink/menu/table_types.h"

namespace orvanta::shoplink::menu {

namespace {

// Columns 0 to 3 fill id, name, englishName and parentId, so both SELECTs below must keep that
// column order.
std::vector<TableType> ReadTypes(store::Query query) {
  std::vector<TableType> types;
  while (query.Step()) {
    types.push_back({query.Text(0), query.Text(1), query.Text(2), query.Text(3)});
  }
  return types;
}

}  // namespace

std::vector<TableType> AllTableTypes(store::Database& db) {
  return ReadTypes(db.Prepare("SELECT ID,Name,EName,ParentID FROM ZHUOTLX ORDER BY rowid"));
}

std::vector<TableType> TableTypesForTree(store::Database& db) {
  // A type with no parent sorts by its id alone, and a child sorts by its parent's id followed by
  // its own. For example, parent "1" and id "02" give "102", which sorts after the top-level type
  // "1".
  return ReadTypes(db.Prepare(
      "SELECT ID,Name,EName,ParentID FROM ZHUOTLX ORDER BY COALESCE(ParentID,'') || ID"));
}

void InsertTableType(store::Database& db, const TableType& type) {
  db.Prepare("INSERT INTO ZHUOTLX(ID,Name,EName) VALUES(@ID,@NAME,@ENAME)")
      .Bind("@ID", type.id)
      .Bind("@NAME", type.name)
      .Bind("@ENAME", type.englishName)
      .Execute();
}

void UpdateTableType(store::Database& db, std::string_view oldId, const TableType& type) {
  // Changing ID here leaves ZHUOT.DESKCATE as it is, so tables keep the old value.
  db.Prepare("UPDATE ZHUOTLX SET ID=@ID,Name=@NAME,EName=@ENAME WHERE ID=@OLDID")
      .Bind("@ID", type.id)
      .Bind("@NAME", type.name)
      .Bind("@ENAME", type.englishName)
      .Bind("@OLDID", oldId)
      .Execute();
}

std::int64_t TablesOfTypeCount(store::Database& db, std::string_view id) {
  store::Query query = db.Prepare("SELECT COUNT(*) FROM ZHUOT WHERE DESKCATE=@ID");
  query.Bind("@ID", id);
  return query.Step() ? query.Int(0) : 0;
}

void DeleteTableType(store::Database& db, std::string_view id) {
  db.Prepare("DELETE FROM ZHUOTLX WHERE ID=@ID").Bind("@ID", id).Execute();
}

}  // namespace orvanta::shoplink::menu
