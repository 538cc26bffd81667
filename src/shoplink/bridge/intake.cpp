/*
 * Takes raw platform answers into the store and logs each refusal through the store's log.
 * TakeOrder parses with PaserIWX, logs unknown dish codes through a CappedLog, then saves.
 * TakePayments loads the list, maps every outcome but kLoaded to a logged refusal, then saves and
 * counts the failures. Results are platform::Loaded<> values, Ok or Failed with the reason.
 */
#include "shoplink/bridge/intake.h"

#include "shoplink/bridge/platform_json.h"
#include "shoplink/store/capped_log.h"
#include "shoplink/store/shop_log.h"

namespace orvanta::shoplink::bridge {

namespace {

// Logs the reason and returns it as the failure, so the log and the result carry the same text.
platform::Loaded<> Refused(const store::LocalStore& store, std::string error) {
  store.Log().Event(error);
  return platform::Loaded<>::Failed(std::move(error));
}

}  // namespace

OrderIntake TakeOrder(std::string_view answer, TO2Order& order, store::LocalStore& store,
                      const catalogue::TMenuList& menu, const catalogue::TZuotList& tables) {
  try {
    if (!order.PaserIWX(answer, menu, tables)) {
      return {Refused(store, "order answer without an id: " + store::ForLog(answer, 120)), {}};
    }
  } catch (const UnreadableOrderError& e) {
    return {Refused(store, std::string("order answer refused: ") + e.what()), e.what()};
  } catch (const PlatformDataError& e) {
    return {Refused(store, std::string("order answer refused: ") + e.what()), {}};
  }
  {
    store::CappedLog unknown(store.Log(), "order " + store::ForLog(order.FOrderID));
    for (const std::string& code : order.UnknownDishes) {
      unknown.Event("order " + store::ForLog(order.FOrderID) + ": dish code \"" +
                    store::ForLog(code, 40) + "\" is not on the menu");
    }
  }
  // Not logged here: SaveOrderToDB writes its own reason to the log.
  if (!order.SaveOrderToDB(store)) {
    return {platform::Loaded<>::Failed("order " + store::ForLog(order.FOrderID) +
                                       " could not be stored (see the log)"),
            {}};
  }
  return {};
}

platform::Loaded<> TakePayments(std::string_view answer, TO2PayList& payments,
                                store::LocalStore& store) {
  PayAnswer loaded = PayAnswer::kEmpty;
  try {
    loaded = payments.Load(answer);
  } catch (const PlatformDataError& e) {
    return Refused(store, std::string("payment answer refused: ") + e.what());
  }
  switch (loaded) {
    case PayAnswer::kLoaded:
      break;
    case PayAnswer::kEmpty:
      return Refused(store, "payment answer is empty");
    case PayAnswer::kNotJson:
      return Refused(store, "payment answer is not JSON: " + store::ForLog(answer, 120));
    case PayAnswer::kNotObject:
      return Refused(store, "payment answer is not an object: " + store::ForLog(answer, 120));
    case PayAnswer::kNotOk:
      return Refused(store, "payment answer without status 1: " + store::ForLog(answer, 120));
  }
  const int saved = payments.SavePaysToDB(store);
  // With 5 payments and 3 saved, the result reads "2 of 5 payments could not be stored".
  if (saved < payments.Count()) {
    return platform::Loaded<>::Failed(std::to_string(payments.Count() - saved) + " of " +
                                      std::to_string(payments.Count()) +
                                      " payments could not be stored (see the log)");
  }
  return platform::Loaded<>::Ok();
}

}  // namespace orvanta::shoplink::bridge
