#pragma once
// Taking the platform's answers into the store: parse, log what is wrong, store. The polling loop
// and the administrator's command line share these steps.
#include <string>
#include <string_view>

#include "platform/loaded.h"
#include "shoplink/bridge/o2_order.h"
#include "shoplink/bridge/o2_pay.h"

namespace orvanta::shoplink::bridge {

// What became of an order answer.
struct OrderIntake {
  // Stored, or why not (as logged).
  platform::Loaded<> stored = platform::Loaded<>::Ok();
  // The answer holds the order but it cannot be read: why (the same at every fetch).
  std::string unreadable;
};

// Parses a do_get_order answer into `order` and stores it. A broken answer, an answer without
// an id, an order that cannot be read or a failed save leaves the stored orders as they were,
// and is logged; so are the lines whose dish code the menu does not know (the lines are kept; a
// few are named, the rest counted). `order` keeps what was read also when it was not stored.
OrderIntake TakeOrder(std::string_view answer, TO2Order& order, store::LocalStore& store,
                      const catalogue::TMenuList& menu, const catalogue::TZuotList& tables);

// Loads a cash_get_request answer into `payments` and stores them. An answer that is not a
// status-1 object is logged and leaves the list and the store unchanged. A list read whose
// payments could not all be stored stays in `payments`; the result says how many failed.
platform::Loaded<> TakePayments(std::string_view answer, TO2PayList& payments,
                                store::LocalStore& store);

}  // namespace orvanta::shoplink::bridge
