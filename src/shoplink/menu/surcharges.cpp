/*
 * Reads and rewrites a dish's taste surcharges in CAIPZUOF. SurchargesOf returns the rows in
 * insertion order, with each identifier passed through TasteListId. ReplaceSurcharges clears the
 * rows of the old and the new code and resolves each typed taste name to a KOUW identifier, adding
 * the taste when it is absent. It then stores one row per entry and builds the dish's comma-joined
 * taste list from the same identifiers.
 */
#include "shoplink/menu/surcharges.h"

#include <algorithm>
#include <cctype>

#include "shoplink/menu/tastes.h"
#include "text/gbk_width.h"

namespace orvanta::shoplink::menu {

std::string TasteListId(std::string_view id) {
  // An empty id does not count as a number and comes back empty; "12a" also comes back unchanged.
  const bool number = !id.empty() && std::all_of(id.begin(), id.end(), [](char c) {
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
  });
  return number ? text::PadLeft(id, '0', 3) : std::string(id);
}

std::vector<Surcharge> SurchargesOf(store::Database& db, std::string_view dishId) {
  store::Query q = db.Prepare(
      "SELECT REQ_ID,REQ_NAME,ADDON_PRICE,ADDON_TYPE FROM CAIPZUOF WHERE PRODUCT_ID=@CaipID "
      "ORDER BY rowid");
  q.Bind("@CaipID", dishId);
  std::vector<Surcharge> tastes;
  while (q.Step()) {
    tastes.push_back({TasteListId(q.Text(0)), q.Text(1), text::Currency::FromDouble(q.Real(2)),
                      static_cast<int>(q.Int(3))});
  }
  return tastes;
}

std::string ReplaceSurcharges(store::Database& db, std::string_view oldId, std::string_view newId,
                              const std::vector<Surcharge>& tastes) {
  store::Query remove = db.Prepare("DELETE FROM CAIPZUOF WHERE PRODUCT_ID IN (@OLDID,@CaipID)");
  remove.Bind("@OLDID", oldId).Bind("@CaipID", newId);
  remove.Execute();
  store::Query insert = db.Prepare(
      "INSERT INTO CAIPZUOF(PRODUCT_ID,REQ_ID,REQ_NAME,ADDON_PRICE,ADDON_TYPE) "
      "VALUES(@CaipID,@ZUOFID,@ZUOFNAME,@ZUOFPRICE,@ZUOFTYPE)");
  std::string zuofId;
  for (const Surcharge& taste : tastes) {
    // The name is looked up for each entry, so two entries with the same name give the same id in
    // both rows and twice in the list.
    const std::string id = TasteListId(FindOrAddTaste(db, taste.tasteName));
    insert.Bind("@CaipID", newId)
        .Bind("@ZUOFID", id)
        .Bind("@ZUOFNAME", taste.tasteName)
        .Bind("@ZUOFPRICE", taste.addon.ToDouble())
        .Bind("@ZUOFTYPE", 0);
    insert.Execute();
    insert.Reset();
    if (!zuofId.empty()) zuofId += ',';
    zuofId += id;
  }
  return zuofId;
}

}  // namespace orvanta::shoplink::menu
