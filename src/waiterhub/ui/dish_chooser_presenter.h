#pragma once
// The dish chooser "菜品选择": every dish of the menu with its price and unit, its picture and its
// quick code, searched by quick code (as typed) and by code (Up and Down). Texts are UTF-8.
#include <filesystem>
#include <string>
#include <vector>

#include "catalogue/product.h"
#include "waiterhub/padmenu/category_tree.h"

namespace orvanta::waiterhub::ui {

struct ChooserRow {
  std::string pid, name;
  std::string unit;     // the price followed directly by the unit
  std::string picture;  // the thumbnail's path when the dish has a picture
  std::string quickCode;
};

class DishChooserPresenter {
 public:
  DishChooserPresenter(const std::filesystem::path& programFolder,
                       const catalogue::TProductList& menu);

  const std::vector<ChooserRow>& Rows() const { return rows_; }
  const padmenu::CategoryTree& Tree() const { return tree_; }

  // The first row whose quick code begins with `text` (without regard to case); -1 when none.
  int FindByQuickCode(const std::string& text) const;
  // The next row below / nearest above `from` whose code begins with `text`; `from` when none.
  int NextByCode(int from, const std::string& text) const;
  int PreviousByCode(int from, const std::string& text) const;

 private:
  std::vector<ChooserRow> rows_;
  padmenu::CategoryTree tree_;
};

}  // namespace orvanta::waiterhub::ui
