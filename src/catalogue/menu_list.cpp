/*
 * Turns a dish file's fixed-column lines into the dishes of a TMenuList. Each line is cut into
 * columns by layout::dish and merged with an optional per-dish extension section (English name and
 * memo) from an ini file. The result is added through TProductList::Add(const DishTexts&), and the
 * price and flag bits are then set on the returned dish. ParseDishFile ends by appending the
 * free-name dish and pointing CustCaipID at it. Refresh clears the menu, creates an empty dish
 * file when none exists, reads the dish file or a named menu file and hands the bytes to
 * ParseDishFile.
 */
#include "catalogue/menu_list.h"

#include <cstring>
#include <stdexcept>

#include "catalogue/dish_extensions.h"
#include "catalogue/file_layouts.h"
#include "catalogue/file_names.h"
#include "catalogue/gbk_literals.h"
#include "catalogue/text_filter.h"
#include "text/gbk_width.h"
#include "text/lines.h"

namespace orvanta::catalogue {
namespace {

namespace col = layout::dish;

// Bits of the one-digit flag column, so one digit can combine several: 5 is kVariableQty plus
// kSeveralTastes. kFreeName also switches on VariantPrice.
enum DishFlag { kVariableQty = 1, kVariablePrice = 2, kSeveralTastes = 4, kFreeName = 8 };

// Both 4-byte halves alike means one unit written twice; otherwise the whole column counts.
std::string_view UnitOf(std::string_view line) {
  const std::string_view unit = layout::CutRaw(line, col::kUnit);
  const std::string_view first = unit.substr(0, 4);
  const std::string_view second = unit.size() > 4 ? unit.substr(4) : std::string_view();
  // A column "abcdabcd" has equal halves, so only the first 4 bytes are cut; "abcdabce" keeps the
  // whole column. A column of exactly 4 bytes has an empty second half, so it is cut whole unless
  // it is empty.
  return layout::Cut(line, first == second ? layout::Span{col::kUnit.first, 4} : col::kUnit);
}

// The dish file's taste column "001002003" as "001,002,003"; an incomplete last piece is dropped.
class TasteIds {
 public:
  explicit TasteIds(std::string_view column) {
    // Only whole ids count: the column size divided by kTasteIdWidth, rounded down. An empty
    // column gives 0 ids and an empty Joined().
    count_ = static_cast<int>(column.size() / col::kTasteIdWidth);
    char* out = joined_;
    for (int i = 0; i < count_; ++i) {
      if (i > 0) *out++ = ',';
      // joined_ has room for kMostIds ids, so the column passed in must be no wider than
      // col::kTastes.width.
      std::memcpy(out, column.data() + std::ptrdiff_t{i} * col::kTasteIdWidth, col::kTasteIdWidth);
      out += col::kTasteIdWidth;
    }
    // n ids take n * kTasteIdWidth bytes plus n - 1 commas.
    size_ = static_cast<std::size_t>(out - joined_);
  }
  std::string_view Joined() const { return {joined_, size_}; }
  int Count() const { return count_; }

 private:
  static constexpr int kMostIds = col::kTastes.width / col::kTasteIdWidth;
  char joined_[kMostIds * (col::kTasteIdWidth + 1)];
  std::size_t size_ = 0;
  int count_ = 0;
};

// The one-digit flag column; anything else counts as no flag.
int FlagsOf(std::string_view line) {
  static_assert(col::kFlags.width == 1);
  const std::size_t at = static_cast<std::size_t>(col::kFlags.first - 1);
  // The column position is 1-based. A line too short to reach it reads as a blank, which gives no
  // flags.
  const char digit = at < line.size() ? line[at] : ' ';
  return digit >= '0' && digit <= '9' ? digit - '0' : 0;
}

// A dish without surcharges but with several tastes gets an empty surcharge for each: n - 1
// commas.
std::string_view EmptySurcharges(int tasteCount) {
  static constexpr std::string_view kCommas = ",,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,";
  // The assert keeps kCommas at least as long as the most tastes a column can hold, so substr
  // never comes up short. For example, three tastes give ",,", which is three empty surcharges.
  static_assert(kCommas.size() >= col::kTastes.width / col::kTasteIdWidth);
  return tasteCount > 1 ? kCommas.substr(0, static_cast<std::size_t>(tasteCount - 1))
                        : std::string_view();
}

void AddFreeNameDish(TMenuList& menu) {
  const std::string_view id = FreeNameDishId(menu.GetVariant());
  DishTexts texts;
  // PID and GdsCode get the same id, so a lookup by either field finds the dish. Add copies these
  // static texts into the menu's text store.
  texts[DishText::PID] = texts[DishText::GdsCode] = id;
  texts[DishText::Name1] = gbk::kStar;
  texts[DishText::PriceFlag] = "G";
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
  // Starts from no free-name dish. A line flagged kFreeName, and the closing AddFreeNameDish, set
  // it again.
  menu.CustCaipID.clear();
  // Most dishes have no extension section: a filter over the section names spares the lookup.
  TextFilter extended(LetterCase::kIgnored);
  if (extensions) {
    for (const std::string& section : extensions->SectionNames()) extended.Add(section);
  }
  // One array for every dish (a fresh one per dish would be cleared each time); a text no dish
  // file carries stays empty.
  DishTexts texts;
  // No line writes PriceFlag, so every dish keeps "G". Category4 is never written, so it stays
  // empty.
  texts[DishText::PriceFlag] = "G";
  text::ForEachLine(fileBytes, [&](std::string_view line) {
    // Lines shorter than kShortestLine are skipped without any error.
    if (line.size() < static_cast<std::size_t>(col::kShortestLine)) return;
    const std::string_view code = layout::Cut(line, col::kCode);
    const std::string_view longId = layout::Cut(line, col::kLongId);
    // The long id column wins when it has text; otherwise the code stands in. A line with neither
    // gives no dish.
    const std::string_view pid = longId.empty() ? code : longId;
    if (pid.empty()) return;

    // Declared per line, so a dish without a section gets a default extension rather than the
    // previous dish's English name and memo.
    DishExtension extension;
    if (extended.MayContain(pid) && extensions->HasSection(pid)) {
      extension = ReadDishExtension(*extensions, pid);
    }
    const std::string_view categoryCode = layout::Cut(line, col::kCategory);
    // "09" followed by the category code, where only 2 + size bytes are viewed at the Category
    // assignment. Code "AB" gives "09AB" and code "A" gives "09A".
    const char category[] = {'0', '9', categoryCode.size() > 0 ? categoryCode[0] : '\0',
                             categoryCode.size() > 1 ? categoryCode[1] : '\0'};
    const TasteIds tastes(layout::Cut(line, col::kTastes));
    std::string_view surcharges = layout::Cut(line, col::kSurcharges);
    // An empty surcharge column is replaced by one empty surcharge per taste.
    if (surcharges.empty()) surcharges = EmptySurcharges(tastes.Count());

    texts[DishText::Units] = UnitOf(line);
    texts[DishText::Name2] = extension.eng;
    texts[DishText::Name1] = layout::Cut(line, col::kName);
    texts[DishText::Name3] = extension.memo;
    texts[DishText::PID] = pid;
    texts[DishText::GdsCode] = code;
    texts[DishText::QCode] = layout::Cut(line, col::kQuickCode);
    texts[DishText::ZuofID] = tastes.Joined();
    texts[DishText::Category] = {category, 2 + categoryCode.size()};
    texts[DishText::ZuofPrice] = surcharges;
    // Add copies every text into the list's store, so the views of category, tastes, surcharges
    // and fileBytes need not outlive this call.
    TProduct& dish = menu.Add(texts);

    // A price that does not parse becomes a default Currency.
    dish.SetPrice(text::Currency::ParseOr(layout::Cut(line, col::kPrice), {}));
    const int flags = FlagsOf(line);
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
  // Loading happens in the constructor, so every exception Refresh throws leaves the constructor.
  Refresh();
}

// source_.folder stays empty here, so Refresh throws std::logic_error.
TMenuList::TMenuList(Variant variant) { source_.variant = variant; }

void TMenuList::Refresh() {
  if (source_.folder.empty()) throw std::logic_error("this menu is not tied to a program folder");
  Clear();
  CustCaipID.clear();

  std::error_code ec;
  // With an error code, exists reports false instead of throwing, so a file that cannot be checked
  // is treated as missing.
  const bool dishFileMissing = !std::filesystem::exists(source_.Resolve(files::kDishes), ec);
  if (dishFileMissing) {
    try {
      // An empty dish file is created for later loads. The bytes parsed now still come from the
      // read below.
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
  // A failed read is only tolerated for the default dish file that was missing at the start; the
  // menu then parses as empty and holds only the free-name dish.
  if (!bytes && !(MenuID.empty() && dishFileMissing)) {
    throw std::runtime_error("cannot read menu file " + source_.Resolve(name).string());
  }
  const platform::IniFile extensions = OpenDishExtensions(source_.folder);
  ParseDishFile(bytes ? *bytes : std::string_view(), &extensions, *this);
}

int TMenuList::IndexOf(std::string_view productId) const {
  // "12345" (5 bytes) is matched against GdsCode and "123456" against PID.
  return IsDishCode(productId) ? IndexofCode(productId) : TProductList::IndexOf(productId);
}

}  // namespace orvanta::catalogue
