/*
 * Turns the device's ordered items into DishLines. ReadDishLines first refuses an order with more
 * than kMaxOrderLines items. It then builds one LineReader over the whole order, so the product
 * lookup is prepared with every item's code at once and the set state carries from line to line.
 * Each Read parses the order number, resolves the dish, and reads the quantity, price, tastes,
 * extra charge and second quantity, then fixes the line's place in a set. The first failure clears
 * all lines and returns its refusal. Items must be read in order, because a member line takes its
 * set from the last head line read.
 */
#include "waiterhub/commands/dish_lines.h"

#include <algorithm>
#include <optional>

#include "catalogue/catalogue.h"
#include "catalogue/product_lookup.h"
#include "text/gbk_width.h"
#include "waiterhub/commands/gbk_text.h"
#include "waiterhub/commands/order_values.h"

namespace orvanta::waiterhub::commands {
namespace {

// An empty price and "-1" both mean the device sent no price.
bool IsNoPrice(std::string_view price) { return price.empty() || price == "-1"; }

class LineReader {
 public:
  LineReader(catalogue::Catalogue& catalogue, const OrderRules& rules,
             const std::vector<OrderedItem>& items)
      : catalogue_(catalogue),
        rules_(rules),
        menu_(catalogue.MenuList()),
        lookup_(menu_, Codes(items), {}) {}

  // The dish line of `item`, or the refusal in `refusal_`.
  std::optional<DishLine> Read(const OrderedItem& item) {
    DishLine line;
    const std::optional<long long> number = ParseOrderNumber(item.uid);
    if (!number) return Refuse(Gbk("点菜单号不正确：") + item.uid);
    line.orderNumber = *number;
    line.orderNumberText = item.uid;
    // A code made only of blanks is refused; the code is used untrimmed for the lookup.
    if (text::Trim(item.gds).empty()) return Refuse(Gbk("菜品编号为空"));

    const int index = lookup_.IndexOfMenuId(item.gds);
    const catalogue::TProduct* dish = index >= 0 ? &menu_[index] : nullptr;
    // A dish the menu lacks keeps the device's code and is still sent, with no menu data for its
    // price or set.
    line.code = dish ? std::string(dish->GdsCode()) : item.gds;

    const std::optional<text::Currency> quantity = ParseQuantity(item.qty);
    if (!quantity) return Refuse(Gbk("数量不正确：") + line.code + " " + item.qty);
    line.quantity = quantity->ToString();

    if (!ReadPrice(item, dish, line))
      return Refuse(Gbk("价格不正确：") + line.code + " " + item.price);
    line.tastes = TasteText(catalogue_, item.tasteid, rules_.removeTasteCommas);
    // The length is checked after CR, LF and blanks (and commas, when asked) were removed.
    if (line.tastes.size() > kMaxTasteBytes) return Refuse(Gbk("口味太长：") + line.code);
    if (!ReadExtraCharge(item, line)) {
      return Refuse(Gbk("加价不正确：") + line.code + " " + item.addamt);
    }
    if (rules_.newAddDish && !item.qty2.empty()) {
      const std::optional<text::Currency> second = ParseAmount(item.qty2, 3);
      if (!second) return Refuse(Gbk("数量不正确：") + line.code + " " + item.qty2);
      line.secondQuantity = second->ToString();
    }
    line.method = item.chucfs;
    line.unit = item.danw;
    ReadSetPlace(item, dish, line);
    return line;
  }

  const std::string& Refusal() const { return refusal_; }

 private:
  static std::vector<std::string_view> Codes(const std::vector<OrderedItem>& items) {
    std::vector<std::string_view> codes;
    codes.reserve(items.size());
    for (const OrderedItem& item : items) codes.push_back(item.gds);
    return codes;
  }

  std::nullopt_t Refuse(std::string text) {
    refusal_ = std::move(text);
    return std::nullopt;
  }

  // The price of the dish in the chosen unit; else the device's price; else the menu's.
  bool ReadPrice(const OrderedItem& item, const catalogue::TProduct* dish, DishLine& line) {
    // Price order: a unit-list price wins whenever it is not "-1", and one that does not parse as
    // currency is sent as its text. Next comes the device's price, which must parse. Last, with
    // menuPrice, the menu price is used, or "-1" for a dish the menu lacks.
    const std::string unitPrice = catalogue_.GetUnitList().PriceOf(
        dish ? dish->PID() : std::string_view(item.gds), item.danw);
    if (unitPrice != "-1") {
      const std::optional<text::Currency> value = text::Currency::Parse(unitPrice);
      line.price = value ? value->ToString() : unitPrice;
      return true;
    }
    if (!IsNoPrice(item.price)) {
      const std::optional<text::Currency> value = ParseAmount(item.price, 9);
      if (!value) return false;
      line.price = value->ToString();
      return true;
    }
    // With menuPrice off, an empty or "-1" device price passes through unchanged.
    if (!rules_.menuPrice) {
      line.price = item.price;
      return true;
    }
    line.price = dish ? dish->Price().ToString() : "-1";
    return true;
  }

  bool ReadExtraCharge(const OrderedItem& item, DishLine& line) const {
    // A blank extra charge means none.
    if (text::Trim(item.addamt).empty()) return true;
    const std::optional<text::Currency> value = ParseAmount(item.addamt, rules_.newAddDish ? 6 : 9);
    if (!value) return false;
    // Example: "0.00" parses to zero, so no extra charge is sent.
    if (*value != text::Currency()) line.extraCharge = value->ToString();
    return true;
  }

  // Head line, member line or plain line, and the set mark. A member that is not among the set's
  // choices, or past its group's count, goes to the front desk as the waiter ordered it: which
  // substitutions a set allows is the restaurant's call, and the front desk holds the authority.
  void ReadSetPlace(const OrderedItem& item, const catalogue::TProduct* dish, DishLine& line) {
    // A line with both exp and set starts a set and remembers its identifier. A later line with
    // exp only is a member of that set. currentSet_ stays until the next head line, so plain lines
    // between members do not end the set.
    if (!item.exp.empty() && !item.set.empty()) {
      line.setHead = true;
      currentSet_ = dish ? std::string(dish->PID()) : item.gds;
    } else if (!item.exp.empty() && currentSet_) {
      line.setMark = catalogue_.GetStoreList().findAccountByPid(*currentSet_);
    }
    // A dish's Category4 overrides any mark chosen above, for head, member and plain lines alike.
    if (dish && !dish->Category4().empty()) line.setMark = dish->Category4();
  }

  catalogue::Catalogue& catalogue_;
  const OrderRules& rules_;
  catalogue::TMenuList& menu_;
  catalogue::ProductLookup lookup_;
  std::optional<std::string> currentSet_;  // the set dish's identifier, the set list's key
  std::string refusal_;
};

}  // namespace

std::string TasteText(catalogue::Catalogue& catalogue, std::string_view tasteIds,
                      bool removeCommas) {
  std::string names = catalogue.GetKouwMgr().GetKouwStr(tasteIds);
  // The removal works on bytes; CR, LF, blank and comma are all below the range of GBK trail
  // bytes, so multibyte characters stay whole.
  std::erase_if(names, [removeCommas](char c) {
    return c == '\r' || c == '\n' || c == ' ' || (removeCommas && c == ',');
  });
  return names;
}

DishLines ReadDishLines(const std::vector<OrderedItem>& items, catalogue::Catalogue& catalogue,
                        const OrderRules& rules) {
  DishLines result;
  if (items.size() > static_cast<std::size_t>(kMaxOrderLines)) {
    result.refusal = Gbk("每次点菜最多") + std::to_string(kMaxOrderLines) + Gbk("行");
    return result;
  }
  LineReader reader(catalogue, rules, items);
  for (const OrderedItem& item : items) {
    std::optional<DishLine> line = reader.Read(item);
    if (!line) {
      // The first refusal discards the lines already read, so the result holds either lines or a
      // refusal, never both.
      result.lines.clear();
      result.refusal = reader.Refusal();
      return result;
    }
    result.lines.push_back(std::move(*line));
  }
  return result;
}

}  // namespace orvanta::waiterhub::commands
