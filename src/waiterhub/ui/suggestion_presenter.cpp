/*
 * Backs the set-meal suggestion tab. It holds the SuggestionBook opened from CaipPic and the index
 * of the current suggestion, and looks dishes up in the menu for their names, prices and units.
 * Calls that take a grid row map it through DishIdOf to the dish id of the current suggestion's
 * line, and the book then acts by that id. Each change goes through Saved, which writes the book
 * at once and turns a throw into a message.
 */
#include "waiterhub/ui/suggestion_presenter.h"

#include <exception>
#include <limits>

#include "text/codec.h"
#include "text/gbk_width.h"
#include "waiterhub/ui/view_text.h"

namespace orvanta::waiterhub::ui {
namespace {

// Returns null when the menu has no dish with this id.
const catalogue::TProduct* Dish(const catalogue::TProductList& menu, std::string_view id) {
  const int index = menu.IndexOf(id);
  return index >= 0 ? &menu[index] : nullptr;
}

}  // namespace

// Sums price units times quantity in 64 bits. Lines that are not chosen by default, or whose dish
// the menu lacks, are skipped. A dish of 1250 units with quantity "2" adds 2500, and quantity "x"
// adds 0.
text::Currency SuggestionTotal(const std::vector<padmenu::SuggestionLine>& lines,
                               const catalogue::TProductList& menu) {
  std::int64_t total = 0;
  for (const padmenu::SuggestionLine& line : lines) {
    if (!line.byDefault) continue;
    const catalogue::TProduct* dish = Dish(menu, line.dishId);
    if (!dish) continue;
    const int quantity = text::IntDef(line.quantity, 0);
    std::int64_t amount = 0;
    // On an overflow of either the product or the sum, the total is pinned to the 64-bit limit on
    // the side of amount's sign instead of wrapping.
    if (__builtin_mul_overflow(dish->Price().Units(), std::int64_t{quantity}, &amount) ||
        __builtin_add_overflow(total, amount, &total)) {
      total = amount < 0 ? std::numeric_limits<std::int64_t>::min()
                         : std::numeric_limits<std::int64_t>::max();
    }
  }
  return text::Currency::FromUnits(total);
}

// book_ is declared before current_, so the book is already open when current_ is set to 0 or to
// -1 for an empty book.
SuggestionPresenter::SuggestionPresenter(const std::filesystem::path& caipPic,
                                         const catalogue::TProductList& menu,
                                         const catalogue::TCategoryList& categories, int cateLevel)
    : book_(padmenu::SuggestionBook::Open(caipPic)),
      menu_(menu),
      categories_(categories),
      cateLevel_(cateLevel),
      current_(book_.Count() > 0 ? 0 : -1) {}

std::string SuggestionPresenter::LoadProblem() const {
  // A Problem() that tests true gives an empty string. Otherwise its Reason() is returned in
  // UTF-8.
  return book_.Problem() ? std::string() : ViewText(book_.Problem().Reason());
}

std::vector<SuggestionRow> SuggestionPresenter::Suggestions() const {
  std::vector<SuggestionRow> rows;
  for (const padmenu::Suggestion& s : book_.List()) {
    rows.push_back(SuggestionRow{ViewText(s.id), ViewText(s.name), ViewText(s.persons)});
  }
  return rows;
}

void SuggestionPresenter::Select(int index) {
  // An index out of range clears the selection, so Content, Total and the row changes then act on
  // nothing.
  current_ = (index >= 0 && index < book_.Count()) ? index : -1;
}

std::vector<SuggestionContentRow> SuggestionPresenter::Content() const {
  std::vector<SuggestionContentRow> rows;
  if (current_ < 0) return rows;
  for (const padmenu::SuggestionLine& line : book_.Lines(current_)) {
    SuggestionContentRow row;
    row.category = ViewText(line.categoryName);
    row.dishId = ViewText(line.dishId);
    if (const catalogue::TProduct* dish = Dish(menu_, line.dishId)) {
      row.dishName = ViewText(dish->Name1());
      row.price = dish->Price().ToString();
      row.unit = ViewText(dish->Units());
    } else {
      // A dish gone from the menu keeps its id and quantity but has an empty price and unit.
      row.dishName = "[已删除]";
    }
    row.quantity = ViewText(line.quantity);
    row.byDefault = line.byDefault;
    rows.push_back(std::move(row));
  }
  return rows;
}

std::string SuggestionPresenter::Total() const {
  if (current_ < 0) return "0";
  return SuggestionTotal(book_.Lines(current_), menu_).ToString();
}

// The book is changed before Saved runs, so a failed save leaves the change in memory and shows
// only the message.
std::optional<std::string> SuggestionPresenter::Saved() {
  try {
    book_.Save();
  } catch (const std::exception& e) {
    return "保存失败：" + ViewText(e.what());
  }
  return std::nullopt;
}

std::optional<std::string> SuggestionPresenter::Add(const std::string& name) {
  // A name that is blank after trimming is refused. The name is stored untrimmed.
  if (text::Trim(name).empty()) return "套餐名称不能为空！";
  book_.Add(FileText(name));
  current_ = 0;  // the list is shown again from its first suggestion
  return Saved();
}

std::optional<std::string> SuggestionPresenter::SetName(int index, const std::string& name) {
  // An index out of range changes nothing and returns no message.
  if (index < 0 || index >= book_.Count()) return std::nullopt;
  book_.SetName(index, FileText(name));
  return Saved();
}

std::optional<std::string> SuggestionPresenter::SetPersons(int index, const std::string& persons) {
  if (index < 0 || index >= book_.Count()) return std::nullopt;
  book_.SetPersons(index, FileText(persons));
  return Saved();
}

std::optional<std::string> SuggestionPresenter::AddDish(const std::string& dishId) {
  if (current_ < 0) return std::nullopt;
  const std::string id = FileText(dishId);
  const catalogue::TProduct* dish = Dish(menu_, id);
  // The message shows the id as it was typed, in UTF-8.
  if (!dish) return "菜品不存在：" + dishId;
  // With CateLevel 1 the key is empty. The shown name is the list's name for the key, or the key
  // itself when the list lacks it.
  const std::string key = cateLevel_ == 1 ? std::string() : std::string(dish->Category());
  const int category = categories_.IndexOf(key);
  const std::string name = category >= 0 ? categories_[category].Name : key;
  book_.AddDish(current_, key, name, dish->PID());
  return Saved();
}

// Returns the stored GBK id of the current suggestion's row, or none for a row outside its lines.
std::optional<std::string> SuggestionPresenter::DishIdOf(int row) const {
  if (current_ < 0) return std::nullopt;
  const auto lines = book_.Lines(current_);
  if (row < 0 || row >= static_cast<int>(lines.size())) return std::nullopt;
  return lines[static_cast<std::size_t>(row)].dishId;
}

std::string SuggestionPresenter::RemoveDishQuestion(int row) const {
  // The name comes from Content, so a lost dish shows as "[已删除]". A row out of range gives empty
  // brackets.
  const auto rows = Content();
  const std::string name = (row >= 0 && row < static_cast<int>(rows.size()))
                               ? rows[static_cast<std::size_t>(row)].dishName
                               : "";
  return "是否要移去这个菜品？[" + name + "]";
}

std::optional<std::string> SuggestionPresenter::RemoveDish(int row) {
  const std::optional<std::string> id = DishIdOf(row);
  if (!id) return std::nullopt;
  book_.RemoveDish(current_, *id);
  return Saved();
}

std::string SuggestionPresenter::DeleteQuestion() const {
  const auto list = book_.List();
  // With nothing selected the brackets are empty.
  const std::string name =
      current_ >= 0 ? ViewText(list[static_cast<std::size_t>(current_)].name) : std::string();
  return "是否要删除这个套餐？[" + name + "]";
}

std::optional<std::string> SuggestionPresenter::Delete() {
  if (current_ < 0) return std::nullopt;
  book_.Remove(current_);
  // After a delete the selection goes back to the first suggestion, or to none when the book is
  // empty.
  current_ = book_.Count() > 0 ? 0 : -1;
  return Saved();
}

std::optional<std::string> SuggestionPresenter::SetQuantity(int row, const std::string& quantity) {
  const std::optional<std::string> id = DishIdOf(row);
  if (!id) return std::nullopt;
  book_.SetQuantity(current_, *id, FileText(quantity));
  return Saved();
}

std::optional<std::string> SuggestionPresenter::SetByDefault(int row, bool byDefault) {
  const std::optional<std::string> id = DishIdOf(row);
  if (!id) return std::nullopt;
  book_.SetByDefault(current_, *id, byDefault);
  return Saved();
}

int SuggestionPresenter::Find(const std::string& name) const {
  // The name is converted to GBK and compared exactly, with no trimming. The first match wins.
  const std::string gbk = FileText(name);
  const auto list = book_.List();
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (list[i].name == gbk) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace orvanta::waiterhub::ui
