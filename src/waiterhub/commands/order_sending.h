#pragma once
// What ordering (`adddish`) and ordering with settling (`payadddish`) share: the item list read
// and checked into dish lines, the order numbers the device sent before noted, and the answers
// once the front desk has taken the order.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "waiterhub/commands/dish_lines.h"
#include "waiterhub/commands/ordered_item.h"
#include "waiterhub/protocol/request_node.h"

namespace orvanta::waiterhub::protocol {
class CommandContext;
}

namespace orvanta::waiterhub::commands {

// Who an order is for: the table and the waiter of its answer.
struct OrderPlace {
  std::string table;
  std::string waiter;
};

struct OrderToSend {
  std::vector<OrderedItem> items;
  std::vector<DishLine> lines;    // one per item
  std::vector<std::size_t> send;  // the lines that go into the T-file, in order
  // The order numbers booked before, "n,n,..." (empty when none): the lines go to the front desk
  // all the same, since a device whose numbering restarted sends real orders under old numbers and
  // the front desk, which gets the order stamp, tells a repeat itself.
  std::string repeatedNumbers;
};

// Reads the order's item list. Refuses (and answers) an order of too many or no lines or with a
// line that cannot be sent; nullopt when the device has been answered. The requesting device must
// be selected in the registry.
std::optional<OrderToSend> ReadOrderToSend(protocol::CommandContext& ctx,
                                           const protocol::RequestNode& list,
                                           const OrderRules& rules, bool setHeadLine);
// Adds "重复单号:" and the numbers to the log text (and so to the daily log) when there are any.
void NoteRepeatedNumbers(protocol::CommandContext& ctx, const std::string& repeated);

// The answer to an accepted order or cancellation: the table, the waiter and a message.
void AnswerOrderPlaced(protocol::CommandContext& ctx, const OrderPlace& place,
                       std::string_view message);
// After the front desk accepted: books the numbers (a number booked before stays as it was).
void BookAcceptedOrder(protocol::CommandContext& ctx, const std::vector<long long>& numbers);
// The order numbers of an item list (0 for none).
std::vector<long long> OrderNumbersOf(const protocol::RequestNode& list);

}  // namespace orvanta::waiterhub::commands
