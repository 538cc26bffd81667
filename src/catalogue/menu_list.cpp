#include "catalogue/menu_list.h"

#include <stdexcept>

#include "catalogue/dish_extensions.h"
#include "catalogue/file_layouts.h"
#include "catalogue/file_names.h"
#include "catalogue/gbk_literals.h"
#include "text/gbk_width.h"

namespace orvanta::catalogue {
namespace {

namespace col = layout::dish;

enum DishFlag { kVariableQty = 1, kVariablePrice = 2, kSeveralTastes = 4, kFreeName = 8 };

// Both 4-byte halves alike means one unit written twice; otherwise the whole column counts.
std::string_view UnitOf(std::string_view line) {
  const std::string_view unit = layout::CutRaw(line, col::kUnit);
  const std::string_view first = unit.substr(0, 4);
  const std::string_view second = unit.size() > 4 ? unit.substr(4) : std::string_view();
  return layout::Cut(line, first == second ? layout::Span{col::kUnit.first, 4} : col::kUnit);
}

// "001002003" -> "001,002,003" into `joined` (empty); an incomplete last piece is dropped.
// Returns the number of ids.
int AppendTasteIds(std::string_view tastes, std::string& joined) {
  const std::size_t pieces = tastes.size() / col::kTasteIdWidth;
  if (pieces == 0) return 0;
  joined.reserve(pieces * (col::kTasteIdWidth + 1) - 1);
  for (std::size_t i = 0; i < pieces; ++i) {
    if (i > 0) joined += ',';
    joined.append(tastes.substr(i * col::kTasteIdWidth, col::kTasteIdWidth));
  }
  return static_cast<int>(pieces);
}

// Calls `visit` with each line of the bytes as text::SplitLines gives them (LF ends a line, a CR
// before it is dropped, no empty line after a final LF), without building the list: a dish file
// has tens of thousands of lines.
template <typename Visit>
void ForEachLine(std::string_view bytes, Visit visit) {
  while (!bytes.empty()) {
    const std::size_t nl = bytes.find('\n');
    std::string_view line = bytes.substr(0, nl);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    visit(line);
    if (nl == std::string_view::npos) break;
    bytes.remove_prefix(nl + 1);
  }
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
  int lineCount = 0;
  ForEachLine(fileBytes, [&](std::string_view) { ++lineCount; });
  menu.Reserve(menu.Count() + lineCount + 1);
  // A new dish's texts are empty, so each is filled by appending: cheaper than assigning.
  ForEachLine(fileBytes, [&](std::string_view line) {
    if (line.size() < static_cast<std::size_t>(col::kShortestLine)) return;
    const std::string_view code = layout::Cut(line, col::kCode);
    const std::string_view longId = layout::Cut(line, col::kLongId);
    const std::string_view pid = longId.empty() ? code : longId;
    if (pid.empty()) return;

    // Every member has its initialiser: value-initialising would zero the whole dish first.
    auto dish = std::make_unique_for_overwrite<TProduct>();
    dish->PID.append(pid);
    dish->GdsCode.append(code);
    dish->SetPrice(text::Currency::ParseOr(layout::Cut(line, col::kPrice), {}));
    dish->Name1.append(layout::Cut(line, col::kName));
    if (extensions && extensions->HasSection(pid)) {
      DishExtension extension = ReadDishExtension(*extensions, pid);
      dish->Name2 = std::move(extension.eng);
      dish->Name3 = std::move(extension.memo);
    }
    dish->Units.append(UnitOf(line));
    dish->Category.append("09").append(layout::Cut(line, col::kCategory));
    dish->QCode.append(layout::Cut(line, col::kQuickCode));
    dish->PriceFlag.push_back('G');

    const int flags = text::IntDef(layout::Cut(line, col::kFlags), 0);
    dish->IsVarQty = (flags & kVariableQty) != 0;
    dish->VariantPrice = (flags & (kVariablePrice | kFreeName)) != 0;
    dish->MultiZuof = (flags & kSeveralTastes) != 0;
    dish->Custom = (flags & kFreeName) != 0;
    if (dish->Custom) menu.CustCaipID = dish->PID;

    dish->ZuofPrice.append(layout::Cut(line, col::kSurcharges));
    const int tasteCount = AppendTasteIds(layout::Cut(line, col::kTastes), dish->ZuofID);
    if (dish->ZuofPrice.empty() && tasteCount > 1) dish->ZuofPrice.append(tasteCount - 1, ',');

    menu.Add(std::move(dish));
  });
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
