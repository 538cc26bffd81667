#pragma once
// A plain copy of the front desk's catalogue (tastes, categories, dishes, areas, tables) into the
// store: each record is inserted, or updates the row that has its key. Texts go in as UTF-8.
#include "catalogue/catalogue.h"
#include "platform/clock.h"
#include "shoplink/store/sqlite_database.h"

namespace orvanta::shoplink::store {

struct ImportCounts {
  int tastes = 0;
  int categories = 0;
  int dishes = 0;
  int areas = 0;
  int tables = 0;
};

// Copies the catalogue in one transaction: all of it, or nothing when a statement fails (the
// DatabaseError is thrown). The schema must exist. The free-name dish is not copied. A dish
// inserted gets `at` as its lastmodify.
ImportCounts ImportCatalogue(Database& db, catalogue::Catalogue& source,
                             const platform::LocalTime& at);

}  // namespace orvanta::shoplink::store
