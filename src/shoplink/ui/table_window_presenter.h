#pragma once
// The table window "餐台设置": the type tree ("全部桌类" and one node per table type), the
// 8-column table grid (行号, 桌号, 名称, 桌台类别, 所属区域, 人数, and the two platform columns
// that the online sync fills), the type and area name maps behind the grid's closed drop-down
// lists, and the area and type windows it opens. The grid is a row editor over TableRows.
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "shoplink/ui/row_editor.h"

namespace orvanta::shoplink::ui {

inline constexpr char kTablesCaption[] = "餐台设置";
inline constexpr char kAllTableTypes[] = "全部桌类";

// Identifier → name, in the order loaded, starting with the pair empty → empty.
using NameMap = std::vector<std::pair<std::string, std::string>>;

class TableRows : public RowTable {
 public:
  explicit TableRows(store::Database& db) : RowTable(db) {}

  // The grid columns.
  enum Column { kKey, kNumber, kName, kType, kArea, kSeats, kOnline, kOnlineNumber };

  std::string Caption() const override { return kTablesCaption; }
  std::vector<std::string> Headers() const override;
  std::vector<std::string> Choices(int column) const override;
  bool RefusesBlankRows() const override { return false; }
  std::vector<Row> Load() override;
  std::optional<std::string> Check(const Row& row) const override;
  void Insert(Row& row) override;
  void Update(Row& row) override;
  bool Deletable(const Row& row) const override { return !row[kNumber].empty(); }
  std::string DeleteQuestion(const Row& row) const override;
  std::optional<std::string> DeleteRefusal(const std::string&) override { return std::nullopt; }
  void Delete(const std::string& key) override;
  void Deleted(const std::string& key) override;

  // The tables Load shows: nullopt all, else those of one type.
  void ShowType(std::optional<std::string> typeId) { shownType_ = std::move(typeId); }
  void SetTypes(NameMap types) { types_ = std::move(types); }
  void SetAreas(NameMap areas) { areas_ = std::move(areas); }
  const NameMap& Types() const { return types_; }
  const NameMap& Areas() const { return areas_; }
  // Called with the table number after a stored table was deleted (the online sync's seam).
  std::function<void(const std::string&)> onDeleted;

 private:
  // The identifier the save writes for a type or area cell.
  std::string TypeId(const std::string& name) const;
  std::string AreaId(const std::string& name) const;

  std::optional<std::string> shownType_;
  NameMap types_{{"", ""}};
  NameMap areas_{{"", ""}};
};

struct TypeNode {
  std::string label;  // name + "(" + identifier + ")"
  std::string id;
};

class TableWindowView : public RowEditorView {
 public:
  // The type tree is to show TypeNodes() again.
  virtual void TreeChanged() = 0;
  // Shows a row editor window ("餐桌区域设置", "餐桌类别设置") modally.
  virtual void ShowRowWindow(RowTable& table) = 0;
};

class TableWindowPresenter {
 public:
  TableWindowPresenter(TableWindowView& view, store::Database& db);

  RowEditor& Grid() { return grid_; }
  TableRows& Tables() { return tables_; }
  const std::vector<TypeNode>& TypeNodes() const { return typeNodes_; }

  // Opening: the type tree and map, the area map, all tables.
  void Open();
  // A click on the tree: nullopt (the root) all tables, else those of the type. A modified row
  // is saved first.
  void SelectType(std::optional<std::string> typeId);
  // "区域(&S)": the area window, then the area map again (the grid is not refilled).
  void OpenAreas();
  // "桌类(C)": the table type window, then the tree and the type map again.
  void OpenTypes();

 private:
  void ReloadTypes();
  void ReloadAreas();

  TableWindowView& view_;
  store::Database& db_;
  TableRows tables_;
  RowEditor grid_;
  std::vector<TypeNode> typeNodes_;
};

}  // namespace orvanta::shoplink::ui
