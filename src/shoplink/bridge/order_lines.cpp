#include "shoplink/bridge/order_lines.h"

#include <array>
#include <cmath>
#include <string>

#include "catalogue/utf8.h"
#include "text/codec.h"

namespace orvanta::shoplink::bridge {

void CopyMenuDish(const catalogue::TProduct& dish, catalogue::TProduct& line) {
  line.Assign(dish);
  std::array<std::string, catalogue::kDishTextCount> utf8;
  catalogue::DishTexts texts;
  for (std::size_t i = 0; i < catalogue::kDishTextCount; ++i) {
    utf8[i] = catalogue::Utf8(dish.Text(static_cast<catalogue::DishText>(i)));
    texts.values[i] = utf8[i];
  }
  line.SetTexts(texts);
}

int FindMenuDish(const catalogue::TMenuList& menu, std::string_view code) {
  if (code.empty()) return -1;
  return menu.IndexOf(text::Utf8ToGbk(code));
}

namespace {
// Well inside the money type's range (about 9.2e14 whole units), so that sums of a few thousand
// such amounts cannot overflow it either.
constexpr double kLargestAmount = 1e12;
}  // namespace

text::Currency MoneyFromReal(double value) {
  if (!std::isfinite(value) || std::fabs(value) > kLargestAmount) return {};
  return text::Currency::FromDouble(value);
}

text::Currency Times(text::Currency price, double quantity) {
  return MoneyFromReal(price.ToDouble() * quantity);
}

}  // namespace orvanta::shoplink::bridge
