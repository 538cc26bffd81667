/*
 * Fits the area table and the table type table to the RowTable interface. Each row is [key, 编号,
 * 名称, Name], and the type rows add the parent as a fifth cell. Column 0 keeps the id as loaded, so
 * Update finds the record even after 编号 has been edited. Delete is refused while any table still
 * refers to the area or type.
 */
#include "shoplink/ui/area_rows.h"

#include "catalogue/file_layouts.h"
#include "shoplink/menu/areas.h"
#include "shoplink/menu/table_types.h"
#include "shoplink/ui/field_checks.h"

namespace orvanta::shoplink::ui {

namespace {

// The checks run in column order and the first problem wins. The code width comes from the
// catalogue file layout of the caller's table.
std::optional<std::string> CheckCodeAndNames(const Row& row, int codeWidth) {
  if (auto problem = CheckCode("编号", row[1], codeWidth)) return problem;
  if (auto problem = CheckGbkText("名称", row[2])) return problem;
  return CheckGbkText("Name", row[3]);
}

}  // namespace

std::vector<Row> AreaRows::Load() {
  std::vector<Row> rows;
  for (const menu::Area& a : menu::AllAreas(db_))
    rows.push_back({a.id, a.id, a.name, a.englishName});
  return rows;
}

std::optional<std::string> AreaRows::Check(const Row& row) const {
  return CheckCodeAndNames(row, catalogue::layout::area::kCode.width);
}

void AreaRows::Insert(Row& row) { menu::InsertArea(db_, {row[1], row[2], row[3]}); }

void AreaRows::Update(Row& row) { menu::UpdateArea(db_, row[0], {row[1], row[2], row[3]}); }

std::string AreaRows::DeleteQuestion(const Row& row) const {
  return "确定要删除区域 [" + row[2] + "] 么？";
}

std::optional<std::string> AreaRows::DeleteRefusal(const std::string& key) {
  // Any count above zero refuses the delete, with a text that tells the user what to do first.
  if (menu::TablesInArea(db_, key) > 0) return kAreaHasTables;
  return std::nullopt;
}

void AreaRows::Delete(const std::string& key) { menu::DeleteArea(db_, key); }

std::vector<Row> TableTypeRows::Load() {
  std::vector<Row> rows;
  for (const menu::TableType& t : menu::AllTableTypes(db_)) {
    rows.push_back({t.id, t.id, t.name, t.englishName, t.parentId});
  }
  return rows;
}

std::optional<std::string> TableTypeRows::Check(const Row& row) const {
  return CheckCodeAndNames(row, catalogue::layout::table_type::kCode.width);
}

// The parent goes in empty. The parent shown in row[4] is not handed on, on insert or on update.
void TableTypeRows::Insert(Row& row) { menu::InsertTableType(db_, {row[1], row[2], row[3], {}}); }

void TableTypeRows::Update(Row& row) {
  menu::UpdateTableType(db_, row[0], {row[1], row[2], row[3], {}});
}

std::string TableTypeRows::DeleteQuestion(const Row& row) const {
  return "确定要删除类别 [" + row[2] + "] 么？";
}

std::optional<std::string> TableTypeRows::DeleteRefusal(const std::string& key) {
  // The refusal depends only on the count of tables that use this type.
  if (menu::TablesOfTypeCount(db_, key) > 0) return kTableTypeHasTables;
  return std::nullopt;
}

void TableTypeRows::Delete(const std::string& key) { menu::DeleteTableType(db_, key); }

}  // namespace orvanta::shoplink::ui
