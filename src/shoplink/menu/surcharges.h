#pragma once
// A dish's tastes and their surcharges (CAIPZUOF): which tastes (KOUW) the dish offers and what
// each adds to the price, kept by the dish's code.
#include <string>
#include <string_view>
#include <vector>

#include "shoplink/store/sqlite_database.h"
#include "text/currency.h"

namespace orvanta::shoplink::menu {

struct Surcharge {
  std::string tasteId;  // KOUW.REQ_ID, three digits for a numbered taste
  std::string tasteName;
  text::Currency addon;
  int type = 0;
};

// The tastes stored for a dish, in the order they were saved.
std::vector<Surcharge> SurchargesOf(store::Database& db, std::string_view dishId);

// The tastes saved with the dish dialog: the rows of `oldId` and of `newId` go, then one row per
// entry of `tastes` (name and surcharge; identifier and type are ignored) under `newId`, with the
// identifier of the taste of that name (FindOrAddTaste: a new one is stored) and type 0. Returns
// the dish's taste list (ZuofID): the identifiers, numbers padded to three digits, joined by ",".
// The caller holds the transaction.
std::string ReplaceSurcharges(store::Database& db, std::string_view oldId, std::string_view newId,
                              const std::vector<Surcharge>& tastes);

// A taste identifier as the dish's taste list holds it: a number padded to three digits ("7" gives
// "007"), anything else as it is.
std::string TasteListId(std::string_view id);

}  // namespace orvanta::shoplink::menu
