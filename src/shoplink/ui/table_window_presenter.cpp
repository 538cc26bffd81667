/*
 * Feeds the table grid its rows, saves them back, and drives the window around the grid. TableRows
 * shows type and area identifiers as names through its two NameMaps, and maps edited names back to
 * identifiers when it saves. TableWindowPresenter fills those maps and the type tree, and sets
 * which type Load shows. Before any step that reloads the grid or opens another window, it saves a
 * modified grid row.
 */
#include "shoplink/ui/table_window_presenter.h"

#include "catalogue/file_layouts.h"
#include "shoplink/menu/areas.h"
#include "shoplink/menu/table_types.h"
#include "shoplink/menu/tables.h"
#include "shoplink/ui/area_rows.h"
#include "shoplink/ui/field_checks.h"

namespace orvanta::shoplink::ui {

namespace {

constexpr int kMostSeats = 999;

// This is a linear search, and the first pair with this identifier wins. nullptr means the map
// holds no such identifier.
const std::string* NameOf(const NameMap& map, const std::string& id) {
  for (const auto& [key, name] : map) {
    if (key == id) return &name;
  }
  return nullptr;
}

const std::string* IdOf(const NameMap& map, const std::string& name) {
  for (const auto& [key, value] : map) {
    if (value == name) return &key;
  }
  return nullptr;
}

std::vector<std::string> Names(const NameMap& map) {
  std::vector<std::string> names;
  for (const auto& [key, name] : map) names.push_back(name);
  return names;
}

}  // namespace

std::vector<std::string> TableRows::Headers() const {
  return {"行号", "桌号", "名称", "桌台类别", "所属区域", "人数", "微信平台", "平台编号"};
}

std::vector<std::string> TableRows::Choices(int column) const {
  if (column == kType) return Names(types_);
  if (column == kArea) return Names(areas_);
  return {};
}

// The key cell and the number cell both start as the stored identifier, so Update can still find
// the table by its old number after the number cell is edited. An unknown type shows as an empty
// cell. An unknown area shows its raw identifier, which AreaId then writes back unchanged.
std::vector<Row> TableRows::Load() {
  const std::vector<menu::DiningTable> tables =
      shownType_ ? menu::TablesOfType(db_, *shownType_) : menu::AllTables(db_);
  std::vector<Row> rows;
  for (const menu::DiningTable& t : tables) {
    const std::string* type = NameOf(types_, t.typeId);
    const std::string* area = NameOf(areas_, t.areaId);
    rows.push_back({t.id, t.id, t.name, type ? *type : std::string(), area ? *area : t.areaId,
                    t.seats ? std::to_string(*t.seats) : std::string(), "", ""});
  }
  return rows;
}

std::optional<std::string> TableRows::Check(const Row& row) const {
  // The number is checked first, then the name, then the seats, which must lie in 0 to 999. The
  // first problem found is returned.
  if (auto problem = CheckCode("桌号", row[kNumber], catalogue::layout::table::kId.width)) {
    return problem;
  }
  if (auto problem = CheckGbkText("名称", row[kName])) return problem;
  std::optional<int> seats;
  return CheckWholeNumber("人数", row[kSeats], 0, kMostSeats, seats);
}

// The name chosen in the closed list; a name of no type (a type deleted since) writes an empty
// type.
std::string TableRows::TypeId(const std::string& name) const {
  const std::string* id = IdOf(types_, name);
  return id ? *id : std::string();
}

// A table whose area was deleted shows the stored identifier: it is written back as it is.
std::string TableRows::AreaId(const std::string& name) const {
  const std::string* id = IdOf(areas_, name);
  return id ? *id : name;
}

namespace {

// CheckWholeNumber is called here for the parsed seat count it leaves in `seats`.
menu::DiningTable TableOf(const Row& row, std::string typeId, std::string areaId) {
  std::optional<int> seats;
  CheckWholeNumber("人数", row[TableRows::kSeats], 0, kMostSeats, seats);
  return {row[TableRows::kNumber], row[TableRows::kName], std::move(typeId), std::move(areaId),
          seats};
}

}  // namespace

void TableRows::Insert(Row& row) {
  menu::InsertTable(db_, TableOf(row, TypeId(row[kType]), AreaId(row[kArea])));
}

void TableRows::Update(Row& row) {
  menu::UpdateTable(db_, row[kKey], TableOf(row, TypeId(row[kType]), AreaId(row[kArea])));
}

std::string TableRows::DeleteQuestion(const Row& row) const {
  return "确定要删除台号 [" + row[kName] + "] 么？";
}

void TableRows::Delete(const std::string& key) { menu::DeleteTable(db_, key); }

void TableRows::Deleted(const std::string& key) {
  if (onDeleted) onDeleted(key);
}

// grid_ takes a reference to tables_, so tables_ must stay declared before grid_ in order to be
// built first.
TableWindowPresenter::TableWindowPresenter(TableWindowView& view, store::Database& db)
    : view_(view), db_(db), tables_(db), grid_(tables_, view) {}

void TableWindowPresenter::Open() {
  ReloadTypes();
  ReloadAreas();
  SelectType(std::nullopt);
}

void TableWindowPresenter::SelectType(std::optional<std::string> typeId) {
  // The row is saved before the filter changes, because the grid is then reopened with other rows.
  grid_.Save();
  tables_.ShowType(std::move(typeId));
  grid_.Open();
}

void TableWindowPresenter::ReloadTypes() {
  // The empty pair comes first so the closed list offers a blank choice. If the query fails, the
  // message is shown and the map keeps the types read before the failure. The tree is redrawn in
  // either case.
  NameMap types{{"", ""}};
  typeNodes_.clear();
  try {
    for (const menu::TableType& t : menu::TableTypesForTree(db_)) {
      typeNodes_.push_back({t.name + "(" + t.id + ")", t.id});
      types.emplace_back(t.id, t.name);
    }
  } catch (const std::exception& e) {
    view_.ShowMessage(DatabaseFailureText(e));
  }
  tables_.SetTypes(std::move(types));
  view_.TreeChanged();
}

void TableWindowPresenter::ReloadAreas() {
  NameMap areas{{"", ""}};
  try {
    for (const menu::Area& a : menu::AreasById(db_)) areas.emplace_back(a.id, a.name);
  } catch (const std::exception& e) {
    view_.ShowMessage(DatabaseFailureText(e));
  }
  tables_.SetAreas(std::move(areas));
}

void TableWindowPresenter::OpenAreas() {
  grid_.Save();
  AreaRows areas(db_);
  view_.ShowRowWindow(areas);
  ReloadAreas();
}

void TableWindowPresenter::OpenTypes() {
  grid_.Save();
  TableTypeRows types(db_);
  view_.ShowRowWindow(types);
  ReloadTypes();
}

}  // namespace orvanta::shoplink::ui
