#pragma once
// The tab "多菜谱" of the pad menu designer: the pad menus, the dishes of the selected one and its
// category tree. Files are written as soon as a menu is added or removed, a dish ticked or
// cleared, or the tree saved. Texts to and from the view are UTF-8.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "catalogue/product.h"
#include "waiterhub/padmenu/category_tree.h"

namespace orvanta::waiterhub::ui {

struct PadMenuRow {
  std::string id, name, dishes;  // "编码", "菜谱名称", "菜品" (the count)
};

struct PadMenuDishRow {
  std::string pid, name, unit;
  bool chosen = false;  // "选中"
};

class PadMenuPresenter {
 public:
  PadMenuPresenter(std::filesystem::path programFolder, const catalogue::TProductList& menu);

  std::vector<PadMenuRow> Menus() const;
  // "新增": nothing when a field is empty; "菜谱已存在！" + id when the menu's file exists.
  std::optional<std::string> Add(const std::string& id, const std::string& name);
  static std::string RemoveQuestion() { return "你确定要删除这个菜谱？"; }
  std::optional<std::string> Remove(const std::string& id);

  // Selecting a menu: its dishes and its category tree.
  void Select(const std::string& id);
  const std::string& Selected() const { return selected_; }
  std::vector<PadMenuDishRow> Dishes() const;
  int DishCount() const { return static_cast<int>(dishIds_.size()); }
  std::optional<std::string> SetChosen(const std::string& pid, bool chosen);
  std::optional<std::string> ChooseAll(bool chosen);  // "全选", "全消"
  // The menu's dish list becomes exactly `pids` (the command line's "padmenu dishes").
  std::optional<std::string> SetDishes(const std::vector<std::string>& pids);

  const padmenu::CategoryTree& Tree() const { return tree_; }
  padmenu::NodePath MoveUp(const padmenu::NodePath& path) { return tree_.MoveUp(path); }
  padmenu::NodePath MoveDown(const padmenu::NodePath& path) { return tree_.MoveDown(path); }
  std::optional<std::string> SaveTree();  // "保存"

 private:
  std::optional<std::string> WriteDishes();

  std::filesystem::path folder_;
  const catalogue::TProductList& menu_;
  std::string selected_;              // GBK
  std::vector<std::string> dishIds_;  // GBK, of the selected menu
  padmenu::CategoryTree tree_;
};

}  // namespace orvanta::waiterhub::ui
