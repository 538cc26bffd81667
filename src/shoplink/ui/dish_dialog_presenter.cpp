/*
 * Presents the dish dialog over one catalogue record. The constructor copies the record into
 * editable text fields and, when an existing dish is being modified, loads its extra units and
 * surcharges. Each grid then gets one trailing empty row for typing. Save validates everything
 * with FirstProblem, refuses a code that another dish holds, builds a DishSave from a copy of
 * dish_, writes it with SaveDishSteps, and renames the dish's picture set if the code changed.
 * oldId_ is empty for a new dish and holds the stored key otherwise. view_ may be null, in which
 * case messages and refocusing are skipped.
 */
#include "shoplink/ui/dish_dialog_presenter.h"

#include <optional>

#include "pictures/dish_picture_set.h"
#include "shoplink/menu/dish_save.h"
#include "shoplink/menu/dishes.h"
#include "shoplink/menu/input_checks.h"
#include "shoplink/ui/field_checks.h"
#include "text/codec.h"
#include "text/gbk_width.h"
#include "text/quick_code.h"

namespace orvanta::shoplink::ui {
namespace {

using catalogue::DishText;

std::string TrimmedText(const std::string& text) { return std::string(text::Trim(text)); }

std::optional<std::string> NonGbkProblem(const std::string& field, const std::string& value) {
  return CheckGbkText(field, value);
}

// The checks of what was typed; the first problem's text, or nullopt.
std::optional<std::string> FirstProblem(const DishFields& f, const std::vector<UnitRow>& units,
                                        const std::vector<TasteRow>& tastes) {
  // The three required fields are tested after trimming, so a field of spaces only counts as empty
  // and gives kFieldsEmpty.
  const std::string code = TrimmedText(f.code);
  if (code.empty() || TrimmedText(f.name).empty() || TrimmedText(f.unit).empty())
    return kFieldsEmpty;
  // The GBK check runs on the raw values of the six text fields, in this order; the first field
  // that cannot be stored in GBK is reported.
  const std::pair<const char*, const std::string*> texts[] = {
      {"编号", &f.code},        {"菜品名称", &f.name},        {"单位", &f.unit},
      {"速查码", &f.quickCode}, {"英文名称", &f.englishName}, {"简介", &f.description}};
  for (const auto& [field, value] : texts) {
    if (auto problem = NonGbkProblem(field, *value)) return problem;
  }
  // The width and the safe-id checks use the trimmed code, which is the same text that Save stores
  // and uses as the picture key.
  if (auto problem = CheckCode("编号", code, menu::kDishCodeWidth)) return problem;
  if (!pictures::IsSafeDishId(code)) return "编号“" + code + "”不能含有 / \\ .. 或控制字符。";
  if (auto problem = CheckCode("单位", TrimmedText(f.unit), menu::kDishUnitWidth)) return problem;
  // An empty price is allowed, and Save stores it as a zero Currency.
  if (!TrimmedText(f.price).empty() && !menu::ParsePrice(f.price)) {
    return "单价“" + f.price + "”不是有效的价格（数字，最大 999999.99）。";
  }
  for (std::size_t i = 0; i < units.size(); ++i) {
    const std::string row = "其他单位第 " + std::to_string(i + 1) + " 行";
    if (auto problem = NonGbkProblem(row, units[i].name)) return problem;
    // Unit and taste names are checked for GBK on every row. The price or addon is parsed only
    // where Save will use it: a row with a name and a non-blank value.
    if (!TrimmedText(units[i].name).empty() && !TrimmedText(units[i].price).empty() &&
        !menu::ParsePrice(units[i].price)) {
      return row + "的价格“" + units[i].price + "”不是有效的价格。";
    }
  }
  for (std::size_t i = 0; i < tastes.size(); ++i) {
    const std::string row = "注意事项第 " + std::to_string(i + 1) + " 行";
    if (auto problem = NonGbkProblem(row, tastes[i].name)) return problem;
    if (!TrimmedText(tastes[i].name).empty() && !TrimmedText(tastes[i].addon).empty() &&
        !menu::ParsePrice(tastes[i].addon)) {
      return row + "的加价“" + tastes[i].addon + "”不是有效的价格。";
    }
  }
  return std::nullopt;
}

}  // namespace

DishDialogPresenter::DishDialogPresenter(store::LocalStore& store, const catalogue::TProduct& dish,
                                         bool modify, std::filesystem::path pictureFolder)
    : store_(store),
      dish_(dish),
      modify_(modify),
      pictureFolder_(std::move(pictureFolder)),
      oldId_(modify ? std::string(dish.PID()) : std::string()) {
  // The code field is trimmed, but oldId_ keeps PID() as stored.
  fields_.code = TrimmedText(std::string(dish.PID()));
  fields_.name = dish.Name1();
  fields_.unit = dish.Units();
  fields_.quickCode = dish.QCode();
  fields_.price = dish.Price().ToString();
  fields_.englishName = dish.Name2();
  fields_.description = dish.Name3();
  fields_.freeName = dish.Custom;
  fields_.variablePrice = dish.VariantPrice;
  fields_.tasteRequired = dish.MultiZuof;
  fields_.weighed = dish.IsVarQty;
  fields_.online = dish.IsTime;
  if (modify_) {
    // Extra units and surcharges are loaded only when modifying; a new dish starts with empty
    // grids.
    for (const menu::ExtraUnit& unit : menu::ExtraUnitsOf(store_.Db(), oldId_)) {
      units_.push_back({unit.name, unit.price.ToString()});
    }
    for (const menu::Surcharge& taste : menu::SurchargesOf(store_.Db(), oldId_)) {
      tastes_.push_back(
          {taste.tasteId, taste.tasteName, taste.addon.ToString(), std::to_string(taste.type)});
    }
  }
  // The trailing blank row in each grid is where the user types a new entry. Save skips it because
  // its name is empty.
  units_.emplace_back();
  tastes_.emplace_back();
}

std::string DishDialogPresenter::Caption() const {
  return std::string(kDishDialogCaption) + "  类别编号：[" + std::string(dish_.Category()) + "]";
}

void DishDialogPresenter::Inform(const std::string& text) {
  if (view_) view_->Inform(text);
}

bool DishDialogPresenter::OnCodeLeft(const std::string& code) {
  const std::string trimmed = TrimmedText(code);
  // When modifying, with an empty code, or with a free code, focus may leave the field. Only a new
  // dish whose code is already taken is stopped and refocused.
  if (modify_ || trimmed.empty() || !menu::DishExists(store_.Db(), trimmed)) return true;
  Inform(kCodeInUse);
  if (view_) view_->FocusCode();
  return false;
}

std::string DishDialogPresenter::QuickCodeOf(const std::string& name) {
  // The name is converted to GBK before the quick code is derived from it.
  return text::QuickCode(text::Utf8ToGbk(name));
}

bool DishDialogPresenter::Save(const DishFields& f, const std::vector<UnitRow>& units,
                               const std::vector<TasteRow>& tastes) {
  if (auto problem = FirstProblem(f, units, tastes)) {
    Inform(*problem);
    return false;
  }
  const std::string code = TrimmedText(f.code);
  // A code another dish holds is refused before anything is written, also when a stored dish's
  // code changes: its units and surcharges would otherwise land on the other dish.
  if (code != oldId_ && menu::DishExists(store_.Db(), code)) {
    Inform(kCodeInUse);
    if (view_) view_->FocusCode();
    return false;
  }
  menu::DishSave save;
  save.dish = dish_;
  save.oldId = oldId_;
  // The trimmed code becomes both PID and GdsCode.
  save.dish.SetPID(code);
  save.dish.SetGdsCode(code);
  save.dish.SetName1(TrimmedText(f.name));
  save.dish.SetText(DishText::Name2, f.englishName);
  save.dish.SetText(DishText::Name3, f.description);
  save.dish.SetUnits(TrimmedText(f.unit));
  save.dish.SetText(DishText::QCode, TrimmedText(f.quickCode));
  // FirstProblem has already parsed this same text, so the optional dereferenced here holds a
  // value.
  save.dish.SetPrice(TrimmedText(f.price).empty() ? text::Currency() : *menu::ParsePrice(f.price));
  save.dish.Custom = f.freeName;
  save.dish.VariantPrice = f.variablePrice;
  save.dish.MultiZuof = f.tasteRequired;
  save.dish.IsVarQty = f.weighed;
  save.dish.IsTime = f.online;
  for (const UnitRow& row : units) {
    // A unit row needs both a name and a price; a row missing either is dropped without a message.
    if (TrimmedText(row.name).empty() || TrimmedText(row.price).empty()) continue;
    save.units.push_back({TrimmedText(row.name), *menu::ParsePrice(row.price)});
  }
  for (const TasteRow& row : tastes) {
    if (TrimmedText(row.name).empty()) continue;
    const text::Currency addon =
        TrimmedText(row.addon).empty() ? text::Currency() : *menu::ParsePrice(row.addon);
    // Each taste row is saved with an empty tasteId and type 0, whatever ids and types were
    // loaded. An empty addon becomes zero.
    save.tastes.push_back({"", TrimmedText(row.name), addon, 0});
  }
  try {
    menu::SaveDishSteps(store_.Db(), save, store::StoreTime(store_.Now()));
  } catch (const menu::DishSaveError& e) {
    // The failure is logged and its text shown, and nothing below runs: dish_ keeps its previous
    // value.
    store_.Log().Event("dish " + store::ForLog(code, 20) + ": save failed: " + e.what());
    Inform(e.Text());
    return false;
  }
  dish_ = save.dish;
  if (modify_ && code != oldId_) {
    // Pictures move only when a stored dish changed its code. If For yields nothing for either
    // side, no move is attempted.
    auto from = pictures::DishPictureSet::For(pictureFolder_, oldId_);
    auto to = pictures::DishPictureSet::For(pictureFolder_, code);
    try {
      // A failed move does not undo the save; Save still returns true after telling the user.
      if (from && to) from->MoveTo(*to);
    } catch (const std::exception& e) {
      Inform(std::string("菜品已保存，但图片未能改名：") + e.what());
    }
  }
  return true;
}

}  // namespace orvanta::shoplink::ui
