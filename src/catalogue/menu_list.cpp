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

// "001002003" -> "001,002,003" into `joined`; an incomplete last piece is dropped. Returns the
// number of ids.
int JoinTasteIds(std::string_view tastes, std::string& joined) {
  joined.clear();
  const std::size_t pieces = tastes.size() / col::kTasteIdWidth;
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
  const std::string_view id = FreeNameDishId(menu.GetVariant());
  DishTexts texts;
  texts[std::size_t(DishText::PID)] = texts[std::size_t(DishText::GdsCode)] = id;
  texts[std::size_t(DishText::Name1)] = gbk::kStar;
  texts[std::size_t(DishText::PriceFlag)] = "G";
  TProduct& dish = menu.Add(texts);
  dish.VariantPrice = true;
  dish.Custom = true;
  menu.CustCaipID = id;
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
  if (extensions && !extensions->HasSections()) extensions = nullptr;

  // The texts that are not columns as they stand are built here, reusing the same buffers.
  std::string category = "09", tasteIds, surcharges;
  ForEachLine(fileBytes, [&](std::string_view line) {
    if (line.size() < static_cast<std::size_t>(col::kShortestLine)) return;
    const std::string_view code = layout::Cut(line, col::kCode);
    const std::string_view longId = layout::Cut(line, col::kLongId);
    const std::string_view pid = longId.empty() ? code : longId;
    if (pid.empty()) return;

    DishExtension extension;
    if (extensions && extensions->HasSection(pid)) extension = ReadDishExtension(*extensions, pid);
    category.resize(2);
    category.append(layout::Cut(line, col::kCategory));
    const int tasteCount = JoinTasteIds(layout::Cut(line, col::kTastes), tasteIds);
    std::string_view surcharge = layout::Cut(line, col::kSurcharges);
    if (surcharge.empty() && tasteCount > 1) {
      surcharges.assign(tasteCount - 1, ',');
      surcharge = surcharges;
    }

    DishTexts texts;
    texts[std::size_t(DishText::Units)] = UnitOf(line);
    texts[std::size_t(DishText::Name2)] = extension.eng;
    texts[std::size_t(DishText::Name1)] = layout::Cut(line, col::kName);
    texts[std::size_t(DishText::Name3)] = extension.memo;
    texts[std::size_t(DishText::PID)] = pid;
    texts[std::size_t(DishText::GdsCode)] = code;
    texts[std::size_t(DishText::QCode)] = layout::Cut(line, col::kQuickCode);
    texts[std::size_t(DishText::PriceFlag)] = "G";
    texts[std::size_t(DishText::ZuofID)] = tasteIds;
    texts[std::size_t(DishText::Category)] = category;
    texts[std::size_t(DishText::ZuofPrice)] = surcharge;
    TProduct& dish = menu.Add(texts);

    dish.SetPrice(text::Currency::ParseOr(layout::Cut(line, col::kPrice), {}));
    const int flags = text::IntDef(layout::Cut(line, col::kFlags), 0);
    dish.IsVarQty = (flags & kVariableQty) != 0;
    dish.VariantPrice = (flags & (kVariablePrice | kFreeName)) != 0;
    dish.MultiZuof = (flags & kSeveralTastes) != 0;
    dish.Custom = (flags & kFreeName) != 0;
    if (dish.Custom) menu.CustCaipID = pid;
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
