#pragma once
// The platform's bill document, made from the front desk's answer to a bill query (ZDCX).
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/product.h"
#include "shoplink/bridge/o2_pay.h"

namespace orvanta::shoplink::bridge {

// The bill of the answer `rpad` (its lines as GBK bytes, as the answer file holds them) for the
// payment request `pay`, as JSON text without indentation (UTF-8): {"result":1,"id":<table>,
// "bill":[{"qty","name","amt","price","desc"}, ...]}. Empty text when the answer holds no bill
// (an error, a locked, free or unopened table). Dish lines that the rules cannot read are
// skipped; `menu` decides whether a line without a price marker names a dish.
std::string GetBillFromZdcx(const TO2Pay& pay, const std::vector<std::string>& rpad,
                            const catalogue::TProductList& menu);

// The quantity and unit at the start of a bill line's rest (GBK bytes), as the bill reads them:
// "2.5份" gives "2.5" and "份".
struct QuantityAndUnit {
  std::string quantity;
  std::string unit;
};
QuantityAndUnit SplitQuantityAndUnit(std::string_view rest);

}  // namespace orvanta::shoplink::bridge
