/*
 * Holds one level of the category tree for the row editor: parentId_ picks which categories Load
 * lists and which parent a new row gets. Rows are [key, 编号, 名称, Name, parent]. Update writes
 * row[4] back as loaded, so an edit keeps the category under its parent. Delete is refused while
 * dishes or subcategories still refer to the category.
 */
#include "shoplink/ui/category_rows.h"

#include "catalogue/file_layouts.h"
#include "shoplink/menu/categories.h"
#include "shoplink/ui/field_checks.h"

namespace orvanta::shoplink::ui {

CategoryRows::CategoryRows(store::Database& db, std::string parentId, std::string parentLabel)
    : RowTable(db), parentId_(std::move(parentId)), parentLabel_(std::move(parentLabel)) {}

std::string CategoryRows::Caption() const {
  // An empty parentId_ means the top level. Otherwise the caption is the prefix followed by the
  // tree label, for example "小类设置 - " + "凉菜".
  return parentId_.empty() ? kTopCategoriesCaption : kSubCategoriesCaption + parentLabel_;
}

std::vector<std::string> CategoryRows::Headers() const {
  return {"", "编号", "名称", "Name", "大类编号"};
}

std::vector<Row> CategoryRows::Load() {
  std::vector<Row> rows;
  for (const menu::Category& c : menu::CategoriesUnder(db_, parentId_)) {
    rows.push_back({c.id, c.id, c.name, c.englishName, c.parentId});
  }
  return rows;
}

std::optional<std::string> CategoryRows::Check(const Row& row) const {
  if (auto problem = CheckCode("编号", row[1], catalogue::layout::category::kCode.width)) {
    return problem;
  }
  if (auto problem = CheckGbkText("名称", row[2])) return problem;
  return CheckGbkText("Name", row[3]);
}

void CategoryRows::Insert(Row& row) {
  menu::InsertCategory(db_, {row[1], row[2], row[3], parentId_});
  // Filling the parent cell means that a later Update of this row in the same session writes the
  // window's parent, not an empty one.
  row[4] = parentId_;
}

void CategoryRows::Update(Row& row) {
  // row[0] is the key as loaded, so a changed 编号 updates the same record.
  menu::UpdateCategory(db_, row[0], {row[1], row[2], row[3], row[4]});
}

std::string CategoryRows::DeleteQuestion(const Row& row) const {
  return "确定要删除类别 [" + row[2] + "] 么？";
}

std::optional<std::string> CategoryRows::DeleteRefusal(const std::string& key) {
  // Dishes are checked before subcategories, so a category that has both reports
  // kCategoryHasDishes.
  if (menu::DishesInCategory(db_, key) > 0) return kCategoryHasDishes;
  if (menu::SubCategoriesOf(db_, key) > 0) return kCategoryHasChildren;
  return std::nullopt;
}

void CategoryRows::Delete(const std::string& key) { menu::DeleteCategory(db_, key); }

}  // namespace orvanta::shoplink::ui
