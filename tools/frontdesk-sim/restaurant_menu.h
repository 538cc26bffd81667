#pragma once
// What the restaurant sells, as the front desk knows it: the dishes, their extra units and the
// set meals, read from the catalogue files the front desk exports to the program folder's txt/
// (GBK, fixed byte columns). The stand-in reads them with its own small column reader.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "text/currency.h"

namespace orvanta::frontdesk {

// The front desk's free-name dish: its name is typed when ordering.
inline constexpr std::string_view kFreeNameDishCode = "99999";

struct MenuDish {
  std::string code;    // 5 bytes
  std::string longId;  // the identifier devices know the dish by when it has one
  std::string name;
  text::Currency price;
  std::string unit;
  int flags = 0;  // 1 weighed, 2 price set when ordering, 4 several tastes, 8 free name

  bool Weighed() const { return (flags & 1) != 0; }
  bool FreeName() const { return (flags & 8) != 0 || code == kFreeNameDishCode; }
  // The code devices know the dish by: its long identifier, else its code.
  const std::string& DeviceCode() const { return longId.empty() ? code : longId; }
};

struct ExtraUnit {
  std::string dish;  // long identifier, else code
  std::string unit;
  text::Currency price;
};

struct SetContent {
  std::string code;
  text::Currency quantity;
  std::string unit;
  std::string group;
  int choose = 0;
};

struct SetMeal {
  std::string id;  // 2 bytes as the files hold it (the set mark of its member lines)
  std::string name;
  std::string flag;                    // S, X or M
  std::vector<SetContent> contents{};  // filled from the set content file after the headers
};

class RestaurantMenu {
 public:
  RestaurantMenu() = default;
  RestaurantMenu(std::vector<MenuDish> dishes, std::vector<ExtraUnit> units,
                 std::vector<SetMeal> sets);

  // A dish by its code or its long identifier; the free-name dish is always there.
  const MenuDish* Find(std::string_view code) const;
  // The price of the dish in an extra unit; nullopt when it is not sold in that unit.
  std::optional<text::Currency> ExtraUnitPrice(const MenuDish& dish, std::string_view unit) const;
  // The set meal the dish is the set dish of (same code as the set, or the set's name).
  const SetMeal* SetOfDish(const MenuDish& dish) const;
  // The set meal of a member line's set mark.
  const SetMeal* SetById(std::string_view id) const;
  const std::vector<MenuDish>& Dishes() const { return dishes_; }

 private:
  std::vector<MenuDish> dishes_;
  std::vector<ExtraUnit> units_;
  std::vector<SetMeal> sets_;
  MenuDish freeName_ = FreeNameDish();

  static MenuDish FreeNameDish();
};

// Reads txt/菜品表.TXT, txt/多单位.TXT, txt/菜品套餐表.TXT and txt/菜品套餐内容表.TXT; missing
// files give empty lists.
RestaurantMenu LoadRestaurantMenu(const std::filesystem::path& programFolder);

}  // namespace orvanta::frontdesk
