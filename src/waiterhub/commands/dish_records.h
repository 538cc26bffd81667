#pragma once
// The dish records of `query caip`: one `row` per dish of the menu, optionally only the dishes of
// a pad menu.
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

namespace orvanta::catalogue {
class TProduct;
class TProductList;
}  // namespace orvanta::catalogue

namespace orvanta::waiterhub::protocol {
class AnswerNode;
}

namespace orvanta::waiterhub::commands {

// What a device learns of a dish in one number: 1 set meal, 2 free-name dish, 4 variable
// quantity, 8 several tastes (or any taste offered), 16 variable price, 32 decimal places,
// 256 in stock; the bits are added.
int DishFlagNumber(const catalogue::TProduct& dish);

// The dish identifiers of a pad menu (its content file's lines); the free-name dish "99999" is
// always sent.
class PadMenuFilter {
 public:
  explicit PadMenuFilter(std::string contentFileBytes);
  bool Admits(std::string_view dishId) const;

 private:
  std::string bytes_;
  std::unordered_set<std::string_view> ids_;
};

// Appends one `row` per dish (those the filter admits, all without one): f1 identifier, f2 code,
// f3 quick code, f4 name, f5 size, f6 unit ("例" as "例 " when `scaleMid` is "1"), f7 price, f8
// category, f9 variable price, f11 tastes, f10 "1" when there are tastes, f12 the flag number,
// f13 taste surcharges, f16 English name and f17 memo when set.
void AddDishRecords(protocol::AnswerNode& answer, const catalogue::TProductList& menu,
                    const PadMenuFilter* filter, std::string_view scaleMid);

}  // namespace orvanta::waiterhub::commands
