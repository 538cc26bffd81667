#include "waiterhub/commands/order_sending.h"

#include "waiterhub/commands/gbk_text.h"
#include "waiterhub/commands/order_numbering.h"
#include "waiterhub/commands/order_values.h"
#include "waiterhub/protocol/command_context.h"
#include "waiterhub/registry/mobile_mgr.h"

namespace orvanta::waiterhub::commands {

std::optional<OrderToSend> ReadOrderToSend(CommandContext& ctx, const RequestNode& list,
                                           const OrderRules& rules, bool setHeadLine,
                                           const OrderPlace& place) {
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
  if (!read.refusal.empty()) {
    ctx.Fail(read.refusal);
    return std::nullopt;
  }
  order.lines = std::move(read.lines);

  std::vector<long long> numbers;
  for (const DishLine& line : order.lines) numbers.push_back(line.orderNumber);
  const std::vector<bool> isNew = NewLines(ctx, numbers);
  bool anyNew = false;
  for (std::size_t i = 0; i < order.lines.size(); ++i) {
    if (!isNew[i]) continue;
    anyNew = true;
    if (order.lines[i].setHead && !setHeadLine) continue;
    order.send.push_back(i);
  }
  if (!anyNew) {
    AnswerOrderResent(ctx, place, RepeatedNumbers(numbers, isNew));
    return std::nullopt;
  }
  if (order.send.empty()) {
    ctx.Fail(Gbk("没有菜品，请点菜后下单！"));
    return std::nullopt;
  }
  return order;
}

void AnswerOrderPlaced(CommandContext& ctx, const OrderPlace& place, std::string_view message) {
  AnswerNode answer = ctx.Answer();
  answer.Add("desk", place.table).Set("waiter", place.waiter).Set("bill", "");
  answer.Add("msg", message);
}

void AnswerOrderResent(CommandContext& ctx, const OrderPlace& place, const std::string& repeated) {
  AnswerOrderPlaced(ctx, place, Gbk("此单已提交过，未重复发送"));
  ctx.SetLog(place.what + Gbk(", 重复单号:") + repeated);
}

void BookAcceptedOrder(CommandContext& ctx, const std::vector<long long>& numbers) {
  if (ctx.Registry().SetIndexOfID(ctx.DeviceUid()) < 0) return;
  const std::string repeated = RepeatedNumbers(numbers, NewLines(ctx, numbers));
  BookNumbers(ctx, numbers);
  if (!repeated.empty()) ctx.AppendLog(Gbk(", 重复单号未重发:") + repeated);
}

std::vector<long long> OrderNumbersOf(const RequestNode& list) {
  std::vector<long long> numbers;
  for (const OrderedItem& item : ReadOrderedItems(list)) {
    numbers.push_back(ParseOrderNumber(item.uid).value_or(0));
  }
  return numbers;
}

}  // namespace orvanta::waiterhub::commands
