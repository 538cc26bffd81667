#pragma once
// The ordered-item model: what each line of an order becomes once the menu, the tastes, the
// extra units and the set meals have been consulted, ready to be written as a dish line of a DC
// command. Lines are checked as they are read; the first problem refuses the whole order, with a
// text the waiter can act on, before anything reaches the front desk.
#include <string>
#include <vector>

#include "waiterhub/commands/ordered_item.h"

namespace orvanta::catalogue {
class Catalogue;
}

namespace orvanta::waiterhub::commands {

// At most this many lines per order: more is a device fault, not a table's order.
inline constexpr int kMaxOrderLines = 200;
// The longest taste text of a line (the whole text follows the line when it does not fit its
// field).
inline constexpr std::size_t kMaxTasteBytes = 200;

struct DishLine {
  std::string code;             // front-desk code; the device's code for a dish the menu lacks
  std::string quantity;         // shortest decimal text
  std::string tastes;           // taste names (or the device's text) joined by ","
  std::string setMark;          // set identifier of a member, set flag of a set dish, or empty
  std::string method;           // cooking-method code
  std::string price;            // unit price, device price or menu price
  std::string unit;             // unit name as the device chose it
  std::string extraCharge;      // empty when none
  std::string secondQuantity;   // sent with the NewAddDish layout only
  bool setHead = false;         // the head line of a set meal
  long long orderNumber = 0;    // the device's order number; 0 when the line carries none
  std::string orderNumberText;  // as the device wrote it
};

struct OrderRules {
  bool removeTasteCommas = false;  // the main installation's front desk reads tastes without ","
  bool newAddDish = false;         // extra charge (6) and second quantity (3) in the line
  // A line with neither a unit price nor the device's price takes the menu's. An order settled
  // at once (payadddish) is paid at the prices the device showed, so it never does.
  bool menuPrice = true;
};

struct DishLines {
  std::vector<DishLine> lines;
  std::string refusal;  // GBK; non-empty when the order is refused
};

DishLines ReadDishLines(const std::vector<OrderedItem>& items, catalogue::Catalogue& catalogue,
                        const OrderRules& rules);

// The taste text of a line: each taste id replaced by its name (an id without name stays as it
// is), joined by ","; then CR, LF and blanks removed, and with `removeCommas` the commas too.
std::string TasteText(catalogue::Catalogue& catalogue, std::string_view tasteIds,
                      bool removeCommas);

}  // namespace orvanta::waiterhub::commands
