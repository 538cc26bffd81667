/*
 * Loads the menu from four fixed-column catalogue text files and answers lookups on it by linear
 * scans, the first match winning. Dishes, extra-unit prices and set headers are read first, then
 * each set content line is attached to the first header with the same raw two-byte id, so the
 * headers must be loaded before the contents. The built-in free-name dish is kept outside the dish
 * list and found only when no listed dish has its code.
 */
#include "restaurant_menu.h"

#include "platform/file_names.h"
#include "platform/files.h"
#include "text/codec.h"
#include "text/gbk_width.h"
#include "text/lines.h"

namespace orvanta::frontdesk {
namespace {

constexpr std::size_t kMaxFileBytes = 64u << 20;

std::vector<std::string> FileLines(const std::filesystem::path& folder, std::string_view name) {
  const std::optional<std::string> bytes =
      platform::ReadFile(platform::ResolveName(folder, name), kMaxFileBytes);
  std::vector<std::string> lines;
  // A missing or unreadable file yields no lines, so the list built from it stays empty.
  if (!bytes) return lines;
  for (std::string& line : text::SplitLinesCopy(*bytes)) {
    // Lines that are blank after trimming are dropped; kept lines stay untrimmed so the fixed byte
    // columns keep their positions.
    if (!text::Trim(line).empty()) lines.push_back(std::move(line));
  }
  return lines;
}

std::string Col(std::string_view line, int first, int width) {
  return std::string(text::Column(line, first, width));
}

text::Currency Amount(std::string_view text) {
  // An amount that does not parse becomes a default Currency rather than an error.
  return text::Currency::ParseOr(text, text::Currency());
}

// The unit column holds two 4-byte halves; equal halves name one unit.
std::string Unit(std::string_view line) {
  // Read raw so the halves are compared at their byte positions; a short line or unequal halves
  // fall through to the whole column, trimmed.
  const std::string_view whole = text::RawColumn(line, 37, 8);
  if (whole.size() == 8 && whole.substr(0, 4) == whole.substr(4)) {
    return std::string(text::Trim(whole.substr(0, 4)));
  }
  return std::string(text::Trim(whole));
}

}  // namespace

RestaurantMenu::RestaurantMenu(std::vector<MenuDish> dishes, std::vector<ExtraUnit> units,
                               std::vector<SetMeal> sets)
    : dishes_(std::move(dishes)), units_(std::move(units)), sets_(std::move(sets)) {}

MenuDish RestaurantMenu::FreeNameDish() {
  MenuDish dish;
  dish.code = std::string(kFreeNameDishCode);
  dish.name = text::Utf8ToGbk("★");
  dish.flags = 2 | 8;
  return dish;
}

const MenuDish* RestaurantMenu::Find(std::string_view code) const {
  if (code.empty()) return nullptr;
  for (const MenuDish& dish : dishes_) {
    if (dish.code == code || (!dish.longId.empty() && dish.longId == code)) return &dish;
  }
  // A listed dish with the free-name code takes precedence over the built-in one.
  return code == kFreeNameDishCode ? &freeName_ : nullptr;
}

std::optional<text::Currency> RestaurantMenu::ExtraUnitPrice(const MenuDish& dish,
                                                             std::string_view unit) const {
  for (const ExtraUnit& extra : units_) {
    // The dish may be named by its plain code or its device code, matching the two forms the unit
    // file can hold.
    if (extra.unit == unit && (extra.dish == dish.code || extra.dish == dish.DeviceCode())) {
      return extra.price;
    }
  }
  return std::nullopt;
}

const SetMeal* RestaurantMenu::SetOfDish(const MenuDish& dish) const {
  for (const SetMeal& set : sets_) {
    if (text::Trim(set.id) == dish.code || (!set.name.empty() && set.name == dish.name)) {
      return &set;
    }
  }
  return nullptr;
}

const SetMeal* RestaurantMenu::SetById(std::string_view id) const {
  for (const SetMeal& set : sets_) {
    if (text::Trim(set.id) == text::Trim(id)) return &set;
  }
  return nullptr;
}

RestaurantMenu LoadRestaurantMenu(const std::filesystem::path& folder) {
  std::vector<MenuDish> dishes;
  // Columns fill code, long id, name, price, unit and the flags digit in that order; rows with an
  // empty code are skipped.
  for (const std::string& line : FileLines(folder, "txt\\菜品表.TXT")) {
    MenuDish dish{Col(line, 1, 5),          Col(line, 161, 12), Col(line, 8, 20),
                  Amount(Col(line, 28, 9)), Unit(line),         text::IntDef(Col(line, 45, 1), 0)};
    if (!dish.code.empty()) dishes.push_back(std::move(dish));
  }
  std::vector<ExtraUnit> units;
  for (const std::string& line : FileLines(folder, "txt\\多单位.TXT")) {
    // A unit line names its dish by the long id when present, else by the 5-byte code.
    const std::string longId = Col(line, 23, 12);
    units.push_back(
        {longId.empty() ? Col(line, 1, 5) : longId, Col(line, 6, 8), Amount(Col(line, 14, 9))});
  }
  std::vector<SetMeal> sets;
  for (const std::string& line : FileLines(folder, "txt\\菜品套餐表.TXT")) {
    // The set id stays untrimmed because content lines are matched against it byte for byte below.
    sets.push_back({std::string(text::RawColumn(line, 1, 2)), Col(line, 3, 20), Col(line, 23, 2)});
  }
  for (const std::string& line : FileLines(folder, "txt\\菜品套餐内容表.TXT")) {
    const std::string_view id = text::RawColumn(line, 1, 2);
    for (SetMeal& set : sets) {
      // Content lines whose id matches no header are dropped.
      if (set.id != id) continue;
      set.contents.push_back({Col(line, 3, 5), Amount(Col(line, 8, 9)), Col(line, 26, 4),
                              Col(line, 31, 2), text::IntDef(Col(line, 33, 4), 0)});
      break;
    }
  }
  return RestaurantMenu(std::move(dishes), std::move(units), std::move(sets));
}

}  // namespace orvanta::frontdesk
