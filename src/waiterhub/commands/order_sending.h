#pragma once
// What ordering (`adddish`) and ordering with settling (`payadddish`) share: the item list read
// and checked into dish lines, the lines the device sent before left out, and the answers once the
// front desk has taken the order.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "waiterhub/commands/dish_lines.h"
#include "waiterhub/commands/ordered_item.h"
#include "waiterhub/protocol/request_node.h"

namespace orvanta::waiterhub {
class CommandContext;
}

namespace orvanta::waiterhub::commands {

// Who an order is for: the table and the waiter of its answer, and the word of its log text.
struct OrderPlace {
  std::string table;
  std::string waiter;
  std::string what;  // "点单", "结账下单", ... (GBK)
};

struct OrderToSend {
  std::vector<OrderedItem> items;
  std::vector<DishLine> lines;    // one per item
  std::vector<std::size_t> send;  // the lines that go into the T-file, in order
};

// Reads the order's item list. Refuses (and answers) an order of too many or no lines or with a
// line that cannot be sent; answers at once an order whose lines were all sent before. nullopt
// when the device has been answered. The requesting device must be selected in the registry.
std::optional<OrderToSend> ReadOrderToSend(CommandContext& ctx, const RequestNode& list,
                                           const OrderRules& rules, bool setHeadLine,
                                           const OrderPlace& place);

// The answer to an accepted order or cancellation: the table, the waiter and a message.
void AnswerOrderPlaced(CommandContext& ctx, const OrderPlace& place, std::string_view message);
// An order or cancellation all of whose lines were booked before: the device sent it again.
void AnswerOrderResent(CommandContext& ctx, const OrderPlace& place, const std::string& repeated);
// After the front desk accepted: books the numbers, and notes the lines left out as repeats.
void BookAcceptedOrder(CommandContext& ctx, const std::vector<long long>& numbers);
// The order numbers of an item list (0 for none).
std::vector<long long> OrderNumbersOf(const RequestNode& list);

}  // namespace orvanta::waiterhub::commands
