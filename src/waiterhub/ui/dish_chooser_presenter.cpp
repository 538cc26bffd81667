/*
 * Builds one UTF-8 row per menu dish at construction, in menu order, and answers the chooser's
 * searches with indexes into those rows. The category tree is the one for an empty pad menu id.
 * Pictures are looked up under the program folder's CaipPic by dish code.
 */
#include "waiterhub/ui/dish_chooser_presenter.h"

#include "pictures/dish_picture_set.h"
#include "platform/file_names.h"
#include "text/codec.h"
#include "text/gbk_width.h"

namespace orvanta::waiterhub::ui {
namespace {

bool StartsWithNoCase(std::string_view value, std::string_view prefix) {
  return value.size() >= prefix.size() &&
         text::EqualsNoCase(value.substr(0, prefix.size()), prefix);
}

}  // namespace

DishChooserPresenter::DishChooserPresenter(const std::filesystem::path& programFolder,
                                           const catalogue::TProductList& menu)
    : tree_(padmenu::CategoryTree::ForPadMenu(programFolder, "")) {
  const std::filesystem::path caipPic = platform::ResolveName(programFolder, "CaipPic");
  for (int i = 0; i < menu.Count(); ++i) {
    const catalogue::TProduct& dish = menu[i];
    ChooserRow row{text::GbkToUtf8(dish.PID()),
                   text::GbkToUtf8(dish.Name1()),
                   dish.Price().ToString() + text::GbkToUtf8(dish.Units()),
                   {},
                   text::GbkToUtf8(dish.QCode())};
    // For gives nothing when the code cannot name a file; such a dish, like one without a picture,
    // keeps an empty picture.
    if (auto set = pictures::DishPictureSet::For(caipPic, dish.PID()); set && set->HasPicture()) {
      row.picture = set->Thumbnail().string();
    }
    rows_.push_back(std::move(row));
  }
}

int DishChooserPresenter::FindByQuickCode(const std::string& text) const {
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    // Returns the first match in menu order, so a prefix shared by several dishes always picks the
    // earliest one.
    if (StartsWithNoCase(rows_[i].quickCode, text)) return static_cast<int>(i);
  }
  return -1;
}

int DishChooserPresenter::NextByCode(int from, const std::string& text) const {
  // Codes are compared case-sensitively here, unlike quick codes; a from of -1 searches from the
  // first row.
  for (int i = from + 1; i < static_cast<int>(rows_.size()); ++i) {
    if (rows_[static_cast<std::size_t>(i)].pid.starts_with(text)) return i;
  }
  return from;
}

int DishChooserPresenter::PreviousByCode(int from, const std::string& text) const {
  // from is capped at the row count, so a from past the end searches from the last row; with from
  // 0 the loop never runs and 0 comes back.
  for (int i = std::min(from, static_cast<int>(rows_.size())) - 1; i >= 0; --i) {
    if (rows_[static_cast<std::size_t>(i)].pid.starts_with(text)) return i;
  }
  return from;
}

}  // namespace orvanta::waiterhub::ui
