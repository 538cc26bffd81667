#pragma once
// The area window "餐桌区域设置" and the table type window "餐桌类别设置": columns 编号, 名称 and
// the hidden English name (kept as loaded, empty for a new row); the type window shows the
// parent in a fifth column without header and never saves it. Rows are stored whatever their
// cells hold (no blank-row check).
#include "shoplink/ui/row_editor.h"

namespace orvanta::shoplink::ui {

inline constexpr char kAreasCaption[] = "餐桌区域设置";
inline constexpr char kTableTypesCaption[] = "餐桌类别设置";
inline constexpr char kAreaHasTables[] = "此区域还有餐台，不能删除（请先把这些餐台移到别的区域）";
inline constexpr char kTableTypeHasTables[] = "此桌台类别关联有餐台，不能删除";

class AreaRows : public RowTable {
 public:
  explicit AreaRows(store::Database& db) : RowTable(db) {}

  std::string Caption() const override { return kAreasCaption; }
  std::vector<std::string> Headers() const override { return {"", "编号", "名称", "Name"}; }
  std::vector<int> HiddenColumns() const override { return {3}; }
  bool RefusesBlankRows() const override { return false; }
  std::vector<Row> Load() override;
  std::optional<std::string> Check(const Row& row) const override;
  void Insert(Row& row) override;
  void Update(Row& row) override;
  std::string DeleteQuestion(const Row& row) const override;
  std::optional<std::string> DeleteRefusal(const std::string& key) override;
  void Delete(const std::string& key) override;
};

class TableTypeRows : public RowTable {
 public:
  explicit TableTypeRows(store::Database& db) : RowTable(db) {}

  std::string Caption() const override { return kTableTypesCaption; }
  std::vector<std::string> Headers() const override { return {"", "编号", "名称", "Name", ""}; }
  std::vector<int> HiddenColumns() const override { return {3}; }
  bool RefusesBlankRows() const override { return false; }
  std::vector<Row> Load() override;
  std::optional<std::string> Check(const Row& row) const override;
  void Insert(Row& row) override;
  void Update(Row& row) override;
  std::string DeleteQuestion(const Row& row) const override;
  std::optional<std::string> DeleteRefusal(const std::string& key) override;
  void Delete(const std::string& key) override;
};

}  // namespace orvanta::shoplink::ui
