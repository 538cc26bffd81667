/*
 * Maps ZHUOT rows to DiningTable values and back. Both readers share ReadTables, which expects
 * five columns in the order id, name, type, area, seats. The writers bind the text fields by name
 * and pass seats to BindSeats, so an empty optional is stored as NULL rather than as a number.
 * Rows are matched by DESK_ID, the table number.
 */
#include "shoplink/menu/tables.h"

namespace orvanta::shoplink::menu {

namespace {

std::vector<DiningTable> ReadTables(store::Query& query) {
  std::vector<DiningTable> tables;
  while (query.Step()) {
    DiningTable table{query.Text(0), query.Text(1), query.Text(2), query.Text(3), std::nullopt};
    // A NULL SEATS column leaves seats empty; any stored number, zero included, is kept.
    if (!query.IsNull(4)) table.seats = static_cast<int>(query.Int(4));
    tables.push_back(std::move(table));
  }
  return tables;
}

// The insert and the update both name the parameter @SEATS, so one helper serves both.
void BindSeats(store::Query& query, const std::optional<int>& seats) {
  if (seats) {
    query.Bind("@SEATS", *seats);
  } else {
    query.BindNull("@SEATS");
  }
}

}  // namespace

std::vector<DiningTable> AllTables(store::Database& db) {
  store::Query query =
      db.Prepare("SELECT DESK_ID,DESKNAME,DESKCATE,DESK_AREAID,SEATS FROM ZHUOT ORDER BY rowid");
  return ReadTables(query);
}

std::vector<DiningTable> TablesOfType(store::Database& db, std::string_view typeId) {
  store::Query query = db.Prepare(
      "SELECT DESK_ID,DESKNAME,DESKCATE,DESK_AREAID,SEATS FROM ZHUOT WHERE DESKCATE=@TYPE "
      "ORDER BY rowid");
  query.Bind("@TYPE", typeId);
  return ReadTables(query);
}

void InsertTable(store::Database& db, const DiningTable& table) {
  // DESKNAME1 is written as an empty literal. UpdateTable below does not set it, so an update
  // keeps whatever the column holds.
  store::Query query = db.Prepare(
      "INSERT INTO ZHUOT(DESK_ID,DESKNAME,DESKNAME1,SEATS,DESKCATE,DESK_AREAID) "
      "VALUES(@ID,@NAME,'',@SEATS,@TYPE,@AREA)");
  query.Bind("@ID", table.id)
      .Bind("@NAME", table.name)
      .Bind("@TYPE", table.typeId)
      .Bind("@AREA", table.areaId);
  BindSeats(query, table.seats);
  query.Execute();
}

void UpdateTable(store::Database& db, std::string_view oldId, const DiningTable& table) {
  // Matching on oldId while setting DESK_ID lets the table number change within one statement.
  store::Query query = db.Prepare(
      "UPDATE ZHUOT SET DESK_ID=@ID,DESKNAME=@NAME,DESKCATE=@TYPE,DESK_AREAID=@AREA,"
      "SEATS=@SEATS WHERE DESK_ID=@OLDID");
  query.Bind("@ID", table.id)
      .Bind("@NAME", table.name)
      .Bind("@TYPE", table.typeId)
      .Bind("@AREA", table.areaId)
      .Bind("@OLDID", oldId);
  BindSeats(query, table.seats);
  query.Execute();
}

void DeleteTable(store::Database& db, std::string_view id) {
  db.Prepare("DELETE FROM ZHUOT WHERE DESK_ID=@ID").Bind("@ID", id).Execute();
}

}  // namespace orvanta::shoplink::menu
