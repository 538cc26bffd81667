/*
 * Maps hand-entered tastes to four-cell rows (key, identifier, name, quick code) and back again.
 * Insert and Update fill an empty quick code from the name before they write.
 */
#include "shoplink/ui/taste_rows.h"

#include "shoplink/menu/tastes.h"
#include "shoplink/ui/field_checks.h"
#include "text/codec.h"
#include "text/quick_code.h"

namespace orvanta::shoplink::ui {

namespace {

constexpr std::size_t kQuickCodeColumnWidth = 10;  // KOUW.REQ_QCODE

}  // namespace

// The name is turned into GBK before its quick code is made. The cut is by bytes, to the column's
// 10.
std::string NameQuickCode(const std::string& utf8Name) {
  return text::QuickCode(text::Utf8ToGbk(utf8Name)).substr(0, kQuickCodeColumnWidth);
}

std::vector<std::string> TasteRows::Headers() const { return {"", "编号", "名称", "速查码"}; }

std::vector<Row> TasteRows::Load() {
  std::vector<Row> rows;
  for (const menu::Taste& t : menu::HandEnteredTastes(db_)) {
    rows.push_back({t.id, t.id, t.name, t.quickCode});
  }
  return rows;
}

std::optional<std::string> TasteRows::Check(const Row& row) const {
  if (auto problem = CheckGbkText("名称", row[2])) return problem;
  return CheckGbkText("速查码", row[3]);
}

void TasteRows::Insert(Row& row) {
  if (row[3].empty()) row[3] = NameQuickCode(row[2]);
  // The database picks the new identifier, and it is stored in the row's hidden identifier cell.
  row[1] = menu::InsertTaste(db_, row[2], row[3], menu::kTasteByHand);
}

void TasteRows::Update(Row& row) {
  if (row[3].empty()) row[3] = NameQuickCode(row[2]);
  menu::UpdateTaste(db_, row[0], row[2], row[3]);
}

std::string TasteRows::DeleteQuestion(const Row& row) const {
  return "确定要删除口味 [" + row[2] + "] 么？";
}

std::optional<std::string> TasteRows::DeleteRefusal(const std::string& key) {
  // Any child entry refuses the delete, with kTasteHasChildren as the reason.
  if (menu::TasteChildren(db_, key) > 0) return kTasteHasChildren;
  return std::nullopt;
}

void TasteRows::Delete(const std::string& key) { menu::DeleteTaste(db_, key); }

}  // namespace orvanta::shoplink::ui
