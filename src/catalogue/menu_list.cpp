#include "catalogue/menu_list.h"

#include <stdexcept>

#include "catalogue/dish_extensions.h"
#include "catalogue/file_layouts.h"
#include "catalogue/file_names.h"
#include "catalogue/gbk_literals.h"
#include "text/gbk_width.h"
#include "text/lines.h"

namespace orvanta::catalogue {
namespace {

namespace col = layout::dish;

enum DishFlag { kVariableQty = 1, kVariablePrice = 2, kSeveralTastes = 4, kFreeName = 8 };

// Both 4-byte halves alike means one unit written twice; otherwise the whole column counts.
std::string_view UnitOf(std::string_view line) {
  const std::string_view unit = layout::CutRaw(line, col::kUnit);
  const std::string_view first = unit.substr(0, 4);
  const std::string_view second = unit.size() > 4 ? unit.substr(4) : std::string_view();
  return text::Trim(first == second ? first : unit);
}

// "001002003" -> "001,002,003"; an incomplete last piece is dropped.
std::string TasteIdsOf(std::string_view tastes, int* count) {
  const std::size_t pieces = tastes.size() / col::kTasteIdWidth;
  std::string joined;
  if (pieces > 0) joined.reserve(pieces * (col::kTasteIdWidth + 1) - 1);
  for (std::size_t i = 0; i < pieces; ++i) {
    if (i > 0) joined += ',';
    joined.append(tastes.substr(i * col::kTasteIdWidth, col::kTasteIdWidth));
  }
  *count = static_cast<int>(pieces);
  return joined;
}

void AddFreeNameDish(TMenuList& menu) {
  TProduct& dish = menu.Add();
  dish.PID = dish.GdsCode = std::string(FreeNameDishId(menu.GetVariant()));
  dish.Name1 = gbk::kStar;
  dish.PriceFlag = "G";
  dish.VariantPrice = true;
  dish.Custom = true;
  menu.CustCaipID = dish.PID;
}

}  // namespace

std::string_view FreeNameDishId(Variant variant) {
  return variant == Variant::Waiterhub ? "99999" : "199999";
}

void ParseDishFile(std::string_view fileBytes, const platform::IniFile* extensions,
                   TMenuList& menu) {
  menu.CustCaipID.clear();
  const std::vector<std::string_view> lines = text::SplitLines(fileBytes);
  menu.Reserve(menu.Count() + static_cast<int>(lines.size()) + 1);
  for (std::string_view line : lines) {
    if (line.size() < static_cast<std::size_t>(col::kShortestLine)) continue;
    const std::string_view code = layout::Cut(line, col::kCode);
    const std::string_view longId = layout::Cut(line, col::kLongId);
    const std::string_view pid = longId.empty() ? code : longId;
    if (pid.empty()) continue;

    auto dish = std::make_unique<TProduct>();
    dish->PID = pid;
    dish->GdsCode = code;
    dish->SetPrice(text::Currency::ParseOr(layout::Cut(line, col::kPrice), {}));
    dish->Name1 = layout::Cut(line, col::kName);
    if (extensions && extensions->HasSection(dish->PID)) {
      DishExtension extension = ReadDishExtension(*extensions, dish->PID);
      dish->Name2 = std::move(extension.eng);
      dish->Name3 = std::move(extension.memo);
    }
    dish->Units = UnitOf(line);
    dish->Category = "09";
    dish->Category += layout::Cut(line, col::kCategory);
    dish->QCode = layout::Cut(line, col::kQuickCode);
    dish->PriceFlag = "G";

    const int flags = text::IntDef(layout::Cut(line, col::kFlags), 0);
    dish->IsVarQty = (flags & kVariableQty) != 0;
    dish->VariantPrice = (flags & (kVariablePrice | kFreeName)) != 0;
    dish->MultiZuof = (flags & kSeveralTastes) != 0;
    dish->Custom = (flags & kFreeName) != 0;
    if (dish->Custom) menu.CustCaipID = dish->PID;

    dish->ZuofPrice = layout::Cut(line, col::kSurcharges);
    int tasteCount = 0;
    dish->ZuofID = TasteIdsOf(layout::Cut(line, col::kTastes), &tasteCount);
    if (dish->ZuofPrice.empty() && tasteCount > 1) dish->ZuofPrice.assign(tasteCount - 1, ',');

    menu.Add(std::move(dish));
  }
  // The free-name dish always ends the menu and is the one CustCaipID names.
  AddFreeNameDish(menu);
}

TMenuList::TMenuList(CatalogueSource source, std::string menuId, std::string canb, DateTime date)
    : MenuID(std::move(menuId)), Date(date), Canb(std::move(canb)), source_(std::move(source)) {
  Refresh();
}

TMenuList::TMenuList(Variant variant) { source_.variant = variant; }

void TMenuList::Refresh() {
  if (source_.folder.empty()) throw std::logic_error("this menu is not tied to a program folder");
  Clear();
  CustCaipID.clear();

  std::error_code ec;
  const bool dishFileMissing = !std::filesystem::exists(source_.Resolve(files::kDishes), ec);
  if (dishFileMissing) {
    try {
      WriteCatalogueFile(source_.folder, files::kDishes, "");
    } catch (const std::exception&) {
      // A folder we cannot write to still gets a menu: the free-name dish alone.
    }
  }

  std::string name(files::kDishes);
  if (!MenuID.empty()) {
    std::optional<std::string> named = files::NamedMenu(MenuID);
    if (!named) throw std::runtime_error("menu identifier is not a plain file name");
    name = *named;
  }
  std::optional<std::string> bytes = source_.Read(name);
  if (!bytes && !(MenuID.empty() && dishFileMissing)) {
    throw std::runtime_error("cannot read menu file " + source_.Resolve(name).string());
  }
  const platform::IniFile extensions = OpenDishExtensions(source_.folder);
  ParseDishFile(bytes ? *bytes : std::string_view(), &extensions, *this);
}

int TMenuList::IndexOf(std::string_view productId) const {
  return productId.size() < 6 ? IndexofCode(productId) : TProductList::IndexOf(productId);
}

}  // namespace orvanta::catalogue
