#pragma once
// The dish dialog's save: the extra units, the surcharges and the dish, in that order, each step
// in a transaction of its own.
#include <stdexcept>
#include <string>
#include <vector>

#include "catalogue/product.h"
#include "shoplink/menu/extra_units.h"
#include "shoplink/menu/surcharges.h"
#include "shoplink/store/sqlite_database.h"

namespace orvanta::shoplink::menu {

struct DishSave {
  catalogue::TProduct dish;  // the values to store; PID is the code the dish is stored under
  std::string oldId;         // the code the dish had; empty for a new dish
  std::vector<ExtraUnit> units;
  std::vector<Surcharge> tastes;
};

enum class SaveStep { kUnits, kSurcharges, kDish };

// A step the store refused: that step is rolled back, the steps before it stay, the ones after it
// did not run.
class DishSaveError : public std::runtime_error {
 public:
  DishSaveError(SaveStep step, const std::exception& cause);
  SaveStep Step() const { return step_; }
  // The store's failure as a window shows it.
  const std::string& Text() const { return text_; }

 private:
  SaveStep step_;
  std::string text_;
};

// Runs the three steps; the dish's taste list (ZuofID) is the one the surcharge step made. A new
// dish (empty oldId) is inserted with `now` as its time, a stored one updated. Throws
// DishSaveError.
void SaveDishSteps(store::Database& db, DishSave& save, std::string_view now);

}  // namespace orvanta::shoplink::menu
