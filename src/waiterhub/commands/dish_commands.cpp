#include "waiterhub/commands/dish_commands.h"

#include <optional>
#include <string>
#include <vector>

#include "exchange/tfile_fields.h"
#include "waiterhub/commands/dish_lines.h"
#include "waiterhub/commands/gbk_text.h"
#include "waiterhub/commands/order_numbering.h"
#include "waiterhub/commands/order_sending.h"
#include "waiterhub/commands/order_settings.h"
#include "waiterhub/commands/order_tfile.h"
#include "waiterhub/commands/order_values.h"
#include "waiterhub/commands/ordered_item.h"
#include "waiterhub/commands/tfile_text.h"
#include "waiterhub/protocol/command_context.h"
#include "waiterhub/registry/mobile_mgr.h"

namespace orvanta::waiterhub::commands {

using protocol::CommandContext;
using protocol::RequestNode;

namespace {

// Positions shared by both commands: the table field, the waiter field, and the child holding the
// item groups.
constexpr int kOrderTable = 1;
constexpr int kOrderWaiter = 3;
constexpr int kOrderItems = 5;

bool HoldsWord(std::string_view line, std::initializer_list<std::string_view> words) {
  for (std::string_view word : words) {
    if (line.find(word) != std::string_view::npos) return true;
  }
  return false;
}

// The order numbers the items carry (0 for none); the items were checked in the first call.
std::vector<long long> NumbersOf(const std::vector<std::string>& texts) {
  std::vector<long long> numbers;
  numbers.reserve(texts.size());
  for (const std::string& text : texts) {
    // value_or(0) keeps exactly one entry per item text, even for a text that does not parse.
    numbers.push_back(ParseOrderNumber(text).value_or(0));
  }
  return numbers;
}

// Who an order or cancellation is for.
OrderPlace PlaceOf(const CommandContext& ctx) {
  return {ctx.Field(kOrderTable), ctx.Field(kOrderWaiter)};
}

void SendOrder(CommandContext& ctx) {
  const std::string table = ctx.Field(kOrderTable);
  if (table.empty()) return ctx.Fail(Gbk("没有台号，请选择桌台后下单！"));
  const OrderSettings settings = ReadOrderSettings(ctx.ProgramFolder());
  // When this returns false the command ends with no T-file begun.
  if (!SelectOrderingDevice(ctx)) return;
  ctx.SetLog(Gbk("点单"));

  const OrderRules rules{exchange::IsMainInstall(ctx.ProgramFolder()), settings.newAddDish};
  const std::optional<OrderToSend> order =
      ReadOrderToSend(ctx, ctx.Request().Child(kOrderItems), rules, settings.setHeadLine);
  // With no order nothing is written here.
  if (!order) return;

  // The stamp is made from today's day number and the first item's order-number text; the head
  // line and every dish line carry the same stamp.
  const std::string stamp = exchange::OrderStamp(ctx.Now().day, order->items.front().uid);
  ctx.BeginTFile("DC");
  AddTFileLine(ctx, OrderHeadLine(table, ctx.DeviceUid(), stamp));
  // Only lines whose indexes are in order->send reach the T-file; the repeated numbers are noted
  // after them.
  for (const std::size_t i : order->send) {
    const DishLine& line = order->lines[i];
    AddTFileLine(ctx, DishLineText(table, line, stamp, settings.newAddDish));
    ctx.AppendLog(line.code + ",");
  }
  NoteRepeatedNumbers(ctx, order->repeatedNumbers);
}

void AnswerOrder(CommandContext& ctx) {
  // The answer lines after the first become the log text, which is the refusal text on failure and
  // the message on success.
  ctx.SetLog(ctx.RLinesAfterFirst());
  if (!HoldsWord(ctx.RLine(2), {Gbk("成功")})) return ctx.Fail(ctx.LogText());
  AnswerOrderPlaced(ctx, PlaceOf(ctx), ctx.LogText());
  // The numbers are read again from the request's items, so they are booked only after the front
  // desk accepted.
  BookAcceptedOrder(ctx, OrderNumbersOf(ctx.Request().Child(kOrderItems)));
}

// deldish items are groups read by position.
constexpr int kCancelLine = 1;
// Positions inside one deldish item group; position 5 is not read.
constexpr int kCancelNumber = 2;
constexpr int kCancelName = 3;
constexpr int kCancelQuantity = 4;
constexpr int kCancelReason = 6;

void SendCancel(CommandContext& ctx) {
  const std::string table = ctx.Field(kOrderTable);
  if (table.empty()) return ctx.Fail(Gbk("没有台号，请选择桌台后退单！"));
  if (!SelectOrderingDevice(ctx)) return;
  const RequestNode list = ctx.Request().Child(kOrderItems);
  // The count is checked before Children() is called, so an oversized list is refused before its
  // items are gathered.
  if (list.ChildCount() > kMaxOrderLines) {
    return ctx.Fail(Gbk("每次退菜最多") + std::to_string(kMaxOrderLines) + Gbk("行"));
  }
  const std::vector<RequestNode> items = list.Children();
  if (items.empty()) return ctx.Fail(Gbk("没有要退的菜品"));

  std::vector<long long> numbers;
  std::vector<CancelLine> lines;
  std::vector<std::string> names;
  // Every item is checked before BeginTFile, so one bad item refuses the cancellation with nothing
  // written.
  for (const RequestNode& item : items) {
    const std::string numberText = item.Field(kCancelNumber);
    const std::optional<long long> number = ParseOrderNumber(numberText);
    if (!number) return ctx.Fail(Gbk("退菜单号不正确：") + numberText);
    const std::string quantityText = item.Field(kCancelQuantity);
    const std::optional<text::Currency> quantity = ParseQuantity(quantityText);
    if (!quantity) {
      return ctx.Fail(Gbk("退菜数量不正确：") + item.Field(kCancelName) + " " + quantityText);
    }
    numbers.push_back(*number);
    // The quantity is sent negated, and each line's stamp is built from its own number text rather
    // than one shared stamp.
    lines.push_back({item.Field(kCancelLine), exchange::NegatedQuantity(*quantity),
                     item.Field(kCancelReason), exchange::OrderStamp(ctx.Now().day, numberText)});
    names.push_back(item.Field(kCancelName));
  }
  ctx.BeginTFile("TC");
  ctx.SetLog(Gbk("退单"));
  for (std::size_t i = 0; i < lines.size(); ++i) {
    AddTFileLine(ctx, CancelLineText(table, lines[i], ctx.DeviceUid()));
    ctx.AppendLog(names[i] + lines[i].quantity + ",");
  }
  // Every line has already been written at this point; the repeated numbers are only noted.
  NoteRepeatedNumbers(ctx, RepeatedNumbers(numbers, NewLines(ctx, numbers)));
}

void AnswerCancel(CommandContext& ctx) {
  ctx.SetLog(ctx.RLinesAfterFirst());
  const std::string status = ctx.RLine(2);
  // The status line itself, not the whole log text, becomes the device's message.
  if (!HoldsWord(status, {Gbk("成功"), Gbk("完成")})) return ctx.Fail(ctx.LogText());
  AnswerOrderPlaced(ctx, PlaceOf(ctx), status);
  std::vector<std::string> texts;
  for (const RequestNode& item : ctx.Request().Child(kOrderItems).Children()) {
    texts.push_back(item.Field(kCancelNumber));
  }
  // Booking uses the number texts of the request's items; a text that no longer parses books 0.
  BookAcceptedOrder(ctx, NumbersOf(texts));
}

}  // namespace

void AddMenu(CommandContext& ctx) {
  // The same handler runs again once the front desk's reply arrives, and HasAnswer picks the
  // phase.
  if (ctx.HasAnswer()) return AnswerOrder(ctx);
  SendOrder(ctx);
}

void Deldish(CommandContext& ctx) {
  if (ctx.HasAnswer()) return AnswerCancel(ctx);
  SendCancel(ctx);
}

}  // namespace orvanta::waiterhub::commands
