#pragma once
// A dish's extra units (UNITS): other portions sold at their own price, kept by the dish's code.
#include <string>
#include <string_view>
#include <vector>

#include "shoplink/store/sqlite_database.h"
#include "text/currency.h"

namespace orvanta::shoplink::menu {

struct ExtraUnit {
  std::string name;
  text::Currency price;
};

// The extra units stored for a dish, in the order they were saved.
std::vector<ExtraUnit> ExtraUnitsOf(store::Database& db, std::string_view dishId);

// The units saved with the dish dialog: the rows of `oldId` and of `newId` go (rows under the new
// code belong to no dish: a dish deleted earlier leaves its rows behind), then `units` are stored
// under `newId`. The caller holds the transaction.
void ReplaceExtraUnits(store::Database& db, std::string_view oldId, std::string_view newId,
                       const std::vector<ExtraUnit>& units);

}  // namespace orvanta::shoplink::menu
