#pragma once
// The tab "智能配菜" of the pad menu designer: the set-meal suggestions of CaipPic\Wiz.dat, the
// dishes of the current one with their prices from the menu, and the total "合计金额：". Every
// change is saved at once. Texts to and from the view are UTF-8.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "catalogue/category.h"
#include "catalogue/product.h"
#include "text/currency.h"
#include "waiterhub/padmenu/suggestion_book.h"

namespace orvanta::waiterhub::ui {

struct SuggestionRow {
  std::string id, name, persons;  // "编号", "套餐名称", "人数"
};

struct SuggestionContentRow {
  std::string category, dishId, dishName, price, unit, quantity;  // "[已删除]" for a lost dish
  bool byDefault = false;                                         // "默认"
};

// price × quantity over the dishes the menu knows that are chosen by default; a quantity that is
// no integer counts 0. In Currency.
text::Currency SuggestionTotal(const std::vector<padmenu::SuggestionLine>& lines,
                               const catalogue::TProductList& menu);

class SuggestionPresenter {
 public:
  // `cateLevel` is the CateLevel setting: with 1 a dish's category key stays empty.
  SuggestionPresenter(const std::filesystem::path& caipPic, const catalogue::TProductList& menu,
                      const catalogue::TCategoryList& categories, int cateLevel);

  // Why Wiz.dat could not be read (it is kept as Wiz.dat.bad at the first save); empty when fine.
  std::string LoadProblem() const;

  std::vector<SuggestionRow> Suggestions() const;
  int Current() const { return current_; }  // -1: none
  void Select(int index);
  std::vector<SuggestionContentRow> Content() const;
  std::string Total() const;

  // Each returns the message to show, if any (a refused input, a failed save).
  std::optional<std::string> Add(const std::string& name);  // "新建套餐"
  std::optional<std::string> SetName(int index, const std::string& name);
  std::optional<std::string> SetPersons(int index, const std::string& persons);
  std::optional<std::string> AddDish(const std::string& dishId);  // "添加菜品"
  std::string RemoveDishQuestion(int row) const;   // "是否要移去这个菜品？[…]"
  std::optional<std::string> RemoveDish(int row);  // "移去菜品"
  std::string DeleteQuestion() const;              // "是否要删除这个套餐？[…]"
  std::optional<std::string> Delete();             // "删除套餐"
  std::optional<std::string> SetQuantity(int row, const std::string& quantity);
  std::optional<std::string> SetByDefault(int row, bool byDefault);

  // Index of the suggestion named `name` (UTF-8); -1 when none.
  int Find(const std::string& name) const;

 private:
  std::optional<std::string> Saved();
  std::optional<std::string> DishIdOf(int row) const;

  padmenu::SuggestionBook book_;
  const catalogue::TProductList& menu_;
  const catalogue::TCategoryList& categories_;
  int cateLevel_;
  int current_ = -1;
};

}  // namespace orvanta::waiterhub::ui
