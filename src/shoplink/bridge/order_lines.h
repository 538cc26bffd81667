#pragma once
// What the order model does with one line (a dish of TO2Order::SellItems).
#include <string>
#include <string_view>

#include "catalogue/menu_list.h"
#include "catalogue/product.h"
#include "text/currency.h"

namespace orvanta::shoplink::bridge {

// Makes `line` a copy of the menu's dish with every text turned into UTF-8 (the menu keeps the
// GBK bytes of its file).
void CopyMenuDish(const catalogue::TProduct& dish, catalogue::TProduct& line);

// The menu's dish for a line code given in UTF-8, or -1 (an empty code is never found).
int FindMenuDish(const catalogue::TMenuList& menu, std::string_view code);

// price × quantity, rounded to 1/10000; 0 when the product is not a finite amount the money type
// can hold.
text::Currency Times(text::Currency price, double quantity);

// A stored real number as money; 0 when it is not finite or out of range.
text::Currency MoneyFromReal(double value);
// Its shortest decimal text.
inline std::string MoneyText(double value) { return MoneyFromReal(value).ToString(); }

}  // namespace orvanta::shoplink::bridge
