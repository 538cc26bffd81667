/*
 * Keeps the KOUW tastes: it lists them, numbers new ones, inserts, renames, looks them up by name
 * and deletes them. New identifiers come from NextTasteId, which scans every REQ_ID, keeps as
 * numbers those of one to three digits and picks the next. InsertTaste and FindOrAddTaste both go
 * through it, so a taste added from the dish dialog is numbered like one typed into the taste
 * window.
 */
#include "shoplink/menu/tastes.h"

#include <cstdio>
#include <set>
#include <stdexcept>

namespace orvanta::shoplink::menu {

namespace {

// Three digits are the widest identifier the numbering hands out.
constexpr int kLastTasteNumber = 999;

std::vector<Taste> ReadTastes(store::Query& query) {
  std::vector<Taste> tastes;
  while (query.Step()) {
    tastes.push_back({query.Text(0), query.Text(1), query.Text(2), static_cast<int>(query.Int(3))});
  }
  return tastes;
}

std::string ThreeDigits(int number) {
  char text[16];
  // %03d pads to three digits, e.g. 7 gives "007"; the numbers passed here stay within 1..999.
  std::snprintf(text, sizeof text, "%03d", number);
  return text;
}

// The number an identifier of one to three digits stands for; other identifiers take none.
std::optional<int> TasteNumber(std::string_view id) {
  // Ids of four or more characters, e.g. "1000", give no number, so they never raise the highest
  // one.
  if (id.empty() || id.size() > 3) return std::nullopt;
  int number = 0;
  for (char c : id) {
    if (c < '0' || c > '9') return std::nullopt;
    number = number * 10 + (c - '0');
  }
  return number;
}

}  // namespace

std::vector<Taste> HandEnteredTastes(store::Database& db) {
  store::Query query = db.Prepare(
      "SELECT REQ_ID,REQ_NAME,REQ_QCODE,REQ_TYPE FROM KOUW WHERE REQ_TYPE=0 ORDER BY rowid");
  return ReadTastes(query);
}

std::vector<Taste> AllTastes(store::Database& db) {
  store::Query query =
      db.Prepare("SELECT REQ_ID,REQ_NAME,REQ_QCODE,REQ_TYPE FROM KOUW ORDER BY REQ_ID");
  return ReadTastes(query);
}

std::string NextTasteId(store::Database& db) {
  std::set<int> used;
  store::Query query = db.Prepare("SELECT REQ_ID FROM KOUW");
  while (query.Step()) {
    if (auto number = TasteNumber(query.Text(0))) used.insert(*number);
  }
  // With ids "001", "002" and "A1" the set is {1,2} and the next id is "003"; with no numeric id
  // it is "001".
  const int highest = used.empty() ? 0 : *used.rbegin();
  if (highest < kLastTasteNumber) return ThreeDigits(highest + 1);
  // Once 999 is taken, numbers missing from the set are handed out from the lowest up.
  for (int number = 1; number <= kLastTasteNumber; ++number) {
    if (!used.contains(number)) return ThreeDigits(number);
  }
  throw std::runtime_error("口味编号已用完（001至999）");
}

std::string InsertTaste(store::Database& db, std::string_view name, std::string_view quickCode,
                        int kind) {
  std::string id = NextTasteId(db);
  db.Prepare(
        "INSERT INTO KOUW(REQ_ID,REQ_NAME,REQ_TYPE,REQ_QCODE,PARENTID) "
        "VALUES(@ID,@NAME,@TYPE,@QCODE,'')")
      .Bind("@ID", id)
      .Bind("@NAME", name)
      .Bind("@TYPE", kind)
      .Bind("@QCODE", quickCode)
      .Execute();
  return id;
}

void UpdateTaste(store::Database& db, std::string_view id, std::string_view name,
                 std::string_view quickCode) {
  db.Prepare("UPDATE KOUW SET REQ_NAME=@NAME,REQ_QCODE=@QCODE WHERE REQ_ID=@ID")
      .Bind("@NAME", name)
      .Bind("@QCODE", quickCode)
      .Bind("@ID", id)
      .Execute();
}

std::optional<std::string> FindTasteByName(store::Database& db, std::string_view name) {
  // Several tastes may share a name; ordering by REQ_ID as text picks the lowest id.
  store::Query query =
      db.Prepare("SELECT REQ_ID FROM KOUW WHERE REQ_NAME=@NAME ORDER BY REQ_ID LIMIT 1");
  query.Bind("@NAME", name);
  if (!query.Step()) return std::nullopt;
  return query.Text(0);
}

std::string FindOrAddTaste(store::Database& db, std::string_view name) {
  if (auto id = FindTasteByName(db, name)) return *id;
  return InsertTaste(db, name, "", kTasteFromDish);
}

std::int64_t TasteChildren(store::Database& db, std::string_view id) {
  store::Query query = db.Prepare("SELECT COUNT(*) FROM KOUW WHERE PARENTID=@ID");
  query.Bind("@ID", id);
  return query.Step() ? query.Int(0) : 0;
}

void DeleteTaste(store::Database& db, std::string_view id) {
  db.Prepare("DELETE FROM KOUW WHERE REQ_ID=@ID").Bind("@ID", id).Execute();
}

}  // namespace orvanta::shoplink::menu
