/*
 * Saves a dish from the dialog in three transactions run in a fixed order. Any failure becomes a
 * DishSaveError naming the step, so a caller knows which steps ran.
 */
#include "shoplink/menu/dish_save.h"

#include "shoplink/menu/dishes.h"
#include "shoplink/menu/input_checks.h"

namespace orvanta::shoplink::menu {

DishSaveError::DishSaveError(SaveStep step, const std::exception& cause)
    : std::runtime_error(cause.what()), step_(step), text_(StoreFailureText(cause)) {}

namespace {

template <typename Work>
void InTransaction(store::Database& db, SaveStep step, Work work) {
  // Commit is reached only when work returns; any exception from the work or the commit is
  // rethrown tagged with this step and stops the steps after it.
  try {
    store::Transaction transaction(db);
    work();
    transaction.Commit();
  } catch (const std::exception& e) {
    throw DishSaveError(step, e);
  }
}

}  // namespace

void SaveDishSteps(store::Database& db, DishSave& save, std::string_view now) {
  const std::string newId(save.dish.PID());
  InTransaction(db, SaveStep::kUnits,
                [&] { ReplaceExtraUnits(db, save.oldId, newId, save.units); });
  InTransaction(db, SaveStep::kSurcharges, [&] {
    // The surcharge step must run before the dish step: its result becomes ZuofID, which the dish
    // step then binds as Taste.
    save.dish.SetText(catalogue::DishText::ZuofID,
                      ReplaceSurcharges(db, save.oldId, newId, save.tastes));
  });
  InTransaction(db, SaveStep::kDish, [&] {
    if (save.oldId.empty()) {
      InsertDish(db, save.dish, now);
    } else {
      UpdateDish(db, save.oldId, save.dish);
    }
  });
}

}  // namespace orvanta::shoplink::menu
