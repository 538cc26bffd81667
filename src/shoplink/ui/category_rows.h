#pragma once
// The category window: "类别大类设置" for the top-level categories, "小类设置 - <node>" for the
// children of one. Columns: 编号, 名称, and hidden the English name and the parent, which a save
// writes back as loaded (a new row gets the window's parent).
#include <string>

#include "shoplink/ui/row_editor.h"

namespace orvanta::shoplink::ui {

inline constexpr char kTopCategoriesCaption[] = "类别大类设置";
inline constexpr char kSubCategoriesCaption[] = "小类设置 - ";
inline constexpr char kCategoryHasDishes[] = "此类别关联有菜品，不能删除";
inline constexpr char kCategoryHasChildren[] = "此类别拥有小类，不能删除";

class CategoryRows : public RowTable {
 public:
  // parentId empty: the top-level categories; else the children of that category, the caption
  // naming its tree label.
  CategoryRows(store::Database& db, std::string parentId, std::string parentLabel = {});

  std::string Caption() const override;
  std::vector<std::string> Headers() const override;
  std::vector<int> HiddenColumns() const override { return {3, 4}; }
  bool RefusesBlankRows() const override { return true; }
  std::vector<Row> Load() override;
  std::optional<std::string> Check(const Row& row) const override;
  void Insert(Row& row) override;
  void Update(Row& row) override;
  std::string DeleteQuestion(const Row& row) const override;
  std::optional<std::string> DeleteRefusal(const std::string& key) override;
  void Delete(const std::string& key) override;

 private:
  std::string parentId_;
  std::string parentLabel_;
};

}  // namespace orvanta::shoplink::ui
