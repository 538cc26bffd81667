/*
 * Reads and rewrites a dish's extra units in UNITS, keyed by PRODUCT_ID. ExtraUnitsOf lists them
 * by UNIT_ID. ReplaceExtraUnits clears the rows of both the old and the new code, then inserts the
 * dialog's list under the new code.
 */
#include "shoplink/menu/extra_units.h"

namespace orvanta::shoplink::menu {

std::vector<ExtraUnit> ExtraUnitsOf(store::Database& db, std::string_view dishId) {
  store::Query q = db.Prepare(
      "SELECT UNIT_NAME,UNIT_PRICE FROM UNITS WHERE PRODUCT_ID=@CaipID ORDER BY UNIT_ID");
  q.Bind("@CaipID", dishId);
  std::vector<ExtraUnit> units;
  while (q.Step()) units.push_back({q.Text(0), text::Currency::FromDouble(q.Real(1))});
  return units;
}

void ReplaceExtraUnits(store::Database& db, std::string_view oldId, std::string_view newId,
                       const std::vector<ExtraUnit>& units) {
  // Deleting under both codes means a dish that takes a new code cannot pick up rows already left
  // under it.
  store::Query remove = db.Prepare("DELETE FROM UNITS WHERE PRODUCT_ID IN (@OLDID,@CaipID)");
  remove.Bind("@OLDID", oldId).Bind("@CaipID", newId);
  remove.Execute();
  store::Query insert =
      db.Prepare("INSERT INTO UNITS(UNIT_NAME,PRODUCT_ID,UNIT_PRICE) VALUES(@NAME,@CaipID,@Price)");
  for (const ExtraUnit& unit : units) {
    insert.Bind("@NAME", unit.name).Bind("@CaipID", newId).Bind("@Price", unit.price.ToDouble());
    insert.Execute();
    // Reset lets the one prepared insert run again with the next unit's bindings.
    insert.Reset();
  }
}

}  // namespace orvanta::shoplink::menu
