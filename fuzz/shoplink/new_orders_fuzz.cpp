// The platform's list of new orders (do_get_new) as the order manager's grid reads it: every row
// an id, texts without control characters and cut to their bound, at most kMaxNewOrders rows.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "shoplink/service/new_order_list.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orvanta::shoplink::service;
  const std::string_view answer(reinterpret_cast<const char*>(data), size);
  const auto list = ReadNewOrderList(answer);
  if (!list) return 0;
  if (list->rows.size() > kMaxNewOrders) std::abort();
  for (const NewOrderRow& row : list->rows) {
    if (row.id.empty()) std::abort();
    for (const std::string* text : {&row.id, &row.customer, &row.memo, &row.address}) {
      for (char c : *text) {
        if (static_cast<unsigned char>(c) < 0x20) std::abort();
      }
    }
  }
  return 0;
}
