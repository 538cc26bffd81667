#pragma once
// The taste window "口味选项设置": the tastes entered by hand (kind 0). Columns: the identifier
// (hidden), 名称, 速查码. A new taste gets the next free three-digit identifier.
#include "shoplink/ui/row_editor.h"

namespace orvanta::shoplink::ui {

inline constexpr char kTastesCaption[] = "口味选项设置";
inline constexpr char kTasteHasChildren[] = "此口味类别拥有子项目，不能删除";

class TasteRows : public RowTable {
 public:
  explicit TasteRows(store::Database& db) : RowTable(db) {}

  std::string Caption() const override { return kTastesCaption; }
  std::vector<std::string> Headers() const override;
  std::vector<int> HiddenColumns() const override { return {1}; }
  bool RefusesBlankRows() const override { return true; }
  std::vector<Row> Load() override;
  std::optional<std::string> Check(const Row& row) const override;
  // An empty 速查码 is filled from the name.
  void Insert(Row& row) override;
  void Update(Row& row) override;
  std::string DeleteQuestion(const Row& row) const override;
  std::optional<std::string> DeleteRefusal(const std::string& key) override;
  void Delete(const std::string& key) override;
};

// The quick code of a UTF-8 name as the taste and dish columns hold it (at most 10 letters).
std::string NameQuickCode(const std::string& utf8Name);

}  // namespace orvanta::shoplink::ui
