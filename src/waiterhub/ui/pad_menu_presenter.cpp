/*
 * Backs the pad menu tab. Text from the view is turned into GBK by FileText for the padmenu files,
 * and file text comes back through ViewText. Select fixes the menu that the dish and tree
 * operations act on; while nothing is selected, those operations return without effect. Each dish
 * change is written at once through WriteDishes, and failures come back as a message instead of an
 * exception.
 */
#include "waiterhub/ui/pad_menu_presenter.h"

#include <algorithm>
#include <exception>

#include "text/codec.h"
#include "text/gbk_width.h"
#include "waiterhub/padmenu/pad_menu_files.h"
#include "waiterhub/ui/view_text.h"

namespace orvanta::waiterhub::ui {
// tree_ is declared after folder_, so folder_ is already set when ForPadMenu reads it.
PadMenuPresenter::PadMenuPresenter(std::filesystem::path programFolder,
                                   const catalogue::TProductList& menu)
    : folder_(std::move(programFolder)),
      menu_(menu),
      tree_(padmenu::CategoryTree::ForPadMenu(folder_, "")) {}

std::vector<PadMenuRow> PadMenuPresenter::Menus() const {
  std::vector<PadMenuRow> rows;
  // Each count rereads that menu's dish file, so the list reflects what is on disk, not dishIds_.
  for (const padmenu::PadMenu& m : padmenu::ReadPadMenus(folder_)) {
    rows.push_back(PadMenuRow{ViewText(m.id), ViewText(m.name),
                              std::to_string(padmenu::ReadPadMenuDishes(folder_, m.id).size())});
  }
  return rows;
}

std::optional<std::string> PadMenuPresenter::Add(const std::string& id, const std::string& name) {
  if (text::Trim(id).empty() || text::Trim(name).empty()) return std::nullopt;
  try {
    padmenu::AddPadMenu(folder_, FileText(id), FileText(name));
  } catch (const padmenu::EPadMenu& e) {
    return ViewText(e.what());
  } catch (const std::exception& e) {
    return "菜谱没有保存：" + ViewText(e.what());
  }
  return std::nullopt;
}

std::optional<std::string> PadMenuPresenter::Remove(const std::string& id) {
  const std::string gbk = FileText(id);
  try {
    if (!padmenu::RemovePadMenu(folder_, gbk)) return "菜谱不存在：" + id;
  } catch (const std::exception& e) {
    return "菜谱没有删除：" + ViewText(e.what());
  }
  // Removing the selected menu clears the selection, so later dish edits cannot write to the
  // deleted menu.
  if (selected_ == gbk) Select("");
  return std::nullopt;
}

void PadMenuPresenter::Select(const std::string& id) {
  selected_ = FileText(id);
  dishIds_ = selected_.empty() ? std::vector<std::string>{}
                               : padmenu::ReadPadMenuDishes(folder_, selected_);
  tree_ = padmenu::CategoryTree::ForPadMenu(folder_, selected_);
}

std::vector<PadMenuDishRow> PadMenuPresenter::Dishes() const {
  std::vector<PadMenuDishRow> rows;
  for (int i = 0; i < menu_.Count(); ++i) {
    const catalogue::TProduct& dish = menu_[i];
    const bool chosen = std::find(dishIds_.begin(), dishIds_.end(), dish.PID()) != dishIds_.end();
    rows.push_back(PadMenuDishRow{ViewText(dish.PID()), ViewText(dish.Name1()),
                                  ViewText(dish.Units()), chosen});
  }
  return rows;
}

std::optional<std::string> PadMenuPresenter::WriteDishes() {
  try {
    padmenu::WritePadMenuDishes(folder_, selected_, dishIds_);
  } catch (const std::exception& e) {
    // After a failed write, the list is reloaded so that the ticks shown match the file.
    dishIds_ = padmenu::ReadPadMenuDishes(folder_, selected_);  // what the file still holds
    return "菜谱没有保存：" + ViewText(e.what());
  }
  return std::nullopt;
}

std::optional<std::string> PadMenuPresenter::SetChosen(const std::string& pid, bool chosen) {
  if (selected_.empty() || text::Trim(pid).empty()) return std::nullopt;
  const std::string id = FileText(pid);
  auto found = std::find(dishIds_.begin(), dishIds_.end(), id);
  // When the dish is already in the requested state, nothing is written.
  if (chosen == (found != dishIds_.end())) return std::nullopt;
  if (chosen) {
    dishIds_.push_back(id);
  } else {
    dishIds_.erase(found);
  }
  return WriteDishes();
}

std::optional<std::string> PadMenuPresenter::ChooseAll(bool chosen) {
  if (selected_.empty()) return std::nullopt;
  for (int i = 0; i < menu_.Count(); ++i) {
    const std::string id(menu_[i].PID());
    auto found = std::find(dishIds_.begin(), dishIds_.end(), id);
    // Only codes of the current menu's dishes are touched; other codes in dishIds_ survive both
    // select-all and clear-all.
    if (chosen && found == dishIds_.end()) dishIds_.push_back(id);
    if (!chosen && found != dishIds_.end()) dishIds_.erase(found);
  }
  return WriteDishes();
}

std::optional<std::string> PadMenuPresenter::SetDishes(const std::vector<std::string>& pids) {
  if (selected_.empty()) return std::nullopt;
  dishIds_.clear();
  for (const std::string& pid : pids) {
    const std::string id = FileText(pid);
    // Duplicates are dropped and first order is kept: a, b, a writes a, b.
    if (std::find(dishIds_.begin(), dishIds_.end(), id) == dishIds_.end()) dishIds_.push_back(id);
  }
  return WriteDishes();
}

std::optional<std::string> PadMenuPresenter::SaveTree() {
  if (selected_.empty()) return std::nullopt;
  try {
    tree_.Save(folder_, selected_);
  } catch (const std::exception& e) {
    return "类别没有保存：" + ViewText(e.what());
  }
  return std::nullopt;
}

}  // namespace orvanta::waiterhub::ui
