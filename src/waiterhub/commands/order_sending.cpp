/*
 * Reads and checks an order's item list into dish lines and builds the answers sent once the front
 * desk accepts. ReadOrderToSend caps the line count, reads the items, turns them into lines with
 * ReadDishLines and notes repeated numbers through NewLines. It then chooses which lines go into
 * the T-file. BookAcceptedOrder selects the device again and books the numbers, and OrderNumbersOf
 * gives the numbers of a raw item list for it.
 */
#include "waiterhub/commands/order_sending.h"

#include "waiterhub/commands/gbk_text.h"
#include "waiterhub/commands/order_numbering.h"
#include "waiterhub/commands/order_values.h"
#include "waiterhub/protocol/command_context.h"
#include "waiterhub/registry/mobile_mgr.h"

namespace orvanta::waiterhub::commands {

using protocol::AnswerNode;
using protocol::CommandContext;
using protocol::RequestNode;

std::optional<OrderToSend> ReadOrderToSend(CommandContext& ctx, const RequestNode& list,
                                           const OrderRules& rules, bool setHeadLine) {
  // The count is checked on the raw child nodes, before any item is read.
  if (list.ChildCount() > kMaxOrderLines) {
    ctx.Fail(Gbk("每次点菜最多") + std::to_string(kMaxOrderLines) + Gbk("行"));
    return std::nullopt;
  }
  OrderToSend order;
  order.items = ReadOrderedItems(list);
  if (order.items.empty()) {
    ctx.Fail(Gbk("没有菜品，请点菜后下单！"));
    return std::nullopt;
  }
  DishLines read = ReadDishLines(order.items, ctx.Catalogue(), rules);
  // A non-empty refusal from ReadDishLines is passed to the device as it stands.
  if (!read.refusal.empty()) {
    ctx.Fail(read.refusal);
    return std::nullopt;
  }
  order.lines = std::move(read.lines);

  std::vector<long long> numbers;
  for (const DishLine& line : order.lines) numbers.push_back(line.orderNumber);
  // Only judged here; nothing is booked until BookAcceptedOrder.
  order.repeatedNumbers = RepeatedNumbers(numbers, NewLines(ctx, numbers));
  for (std::size_t i = 0; i < order.lines.size(); ++i) {
    // With setHeadLine off, an order of a set-meal head and two dishes sends only the indexes of
    // the two dishes.
    if (order.lines[i].setHead && !setHeadLine) continue;
    order.send.push_back(i);
  }
  // An order of nothing but set-meal heads, with setHeadLine off, is refused with the same message
  // as an empty order.
  if (order.send.empty()) {
    ctx.Fail(Gbk("没有菜品，请点菜后下单！"));
    return std::nullopt;
  }
  return order;
}

void NoteRepeatedNumbers(CommandContext& ctx, const std::string& repeated) {
  if (!repeated.empty()) ctx.AppendLog(Gbk("重复单号:") + repeated);
}

void AnswerOrderPlaced(CommandContext& ctx, const OrderPlace& place, std::string_view message) {
  AnswerNode answer = ctx.Answer();
  // bill is always sent empty.
  answer.Add("desk", place.table).Set("waiter", place.waiter).Set("bill", "");
  answer.Add("msg", message);
}

void BookAcceptedOrder(CommandContext& ctx, const std::vector<long long>& numbers) {
  // An unregistered device books nothing and no error is given.
  if (ctx.Registry().SetIndexOfID(ctx.DeviceUid()) < 0) return;
  BookNumbers(ctx, numbers);
}

std::vector<long long> OrderNumbersOf(const RequestNode& list) {
  std::vector<long long> numbers;
  for (const OrderedItem& item : ReadOrderedItems(list)) {
    // An item whose uid does not parse gets 0, which BookNumbers skips.
    numbers.push_back(ParseOrderNumber(item.uid).value_or(0));
  }
  return numbers;
}

}  // namespace orvanta::waiterhub::commands
