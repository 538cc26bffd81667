/*
 * Handles the three settlement commands, each called twice on one context: first to build a T-file
 * for the front desk, then, once HasAnswer is true, to turn the R-file into the device answer. The
 * sending steps check every value bound for a fixed-width column (table, amounts, card numbers,
 * password) and fail before BeginTFile, so a refused request writes no T-file. The answering steps
 * judge success by searching the R-file for words. The card read first checks a leading status
 * digit.
 */
#include "waiterhub/commands/settle_commands.h"

#include <vector>

#include "exchange/tfile_fields.h"
#include "text/gbk_width.h"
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

using protocol::AnswerNode;
using protocol::CommandContext;
using protocol::RequestNode;

namespace {

using text::FitWidth;

bool HoldsWord(std::string_view text, std::string_view word) {
  return text.find(word) != std::string_view::npos;
}

// Bytes below 0x20 and DEL. Neither byte of a GBK double-byte character falls in that range, so
// Chinese text passes.
bool IsControl(char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }

// The R-file lines after the first, each after a line feed.
std::string LinesAfterLineFeeds(const CommandContext& ctx) {
  std::string joined;
  for (std::size_t i = 1; i < ctx.RLines().size(); ++i) joined += "\n" + ctx.RLines()[i];
  return joined;
}

// Every R-file line, the first included, each followed by a line feed; the failure words are
// searched for in this text.
std::string WholeText(const CommandContext& ctx) {
  std::string joined;
  for (const std::string& line : ctx.RLines()) joined += line + "\n";
  return joined;
}

// An amount for a field of `width` bytes: empty stays empty; otherwise a plain decimal that fits.
std::optional<std::string> AmountField(std::string_view text, int width) {
  // Example: "  " gives "", so an absent cash or pay value becomes a blank field; a value
  // ParseAmount rejects for `width` gives nullopt and the request fails.
  if (text::Trim(text).empty()) return std::string();
  const std::optional<text::Currency> value = ParseAmount(text::Trim(text), width);
  if (!value) return std::nullopt;
  return value->ToString();
}

// --- payadddish ---

constexpr int kPayTable = 1;
constexpr int kPayPassedOn = 2;
constexpr int kPayWaiter = 3;
constexpr int kPayItems = 7;

OrderPlace PaidOrderPlace(const CommandContext& ctx) {
  return {ctx.Field(kPayTable), ctx.Field(kPayWaiter)};
}

void SendPaidOrder(CommandContext& ctx) {
  const std::string table = ctx.Field(kPayTable);
  // The table is checked first, so a blank table fails before the amounts, the card or the
  // ordering device are looked at.
  if (text::Trim(table).empty()) return ctx.Fail(Gbk("请重新选择桌台后下单！"));
  const std::optional<std::string> cash = AmountField(ctx.Named("cash"), 7);
  if (!cash) return ctx.Fail(Gbk("现金金额不正确：") + ctx.Named("cash"));
  const std::optional<std::string> pay = AmountField(ctx.Named("pay"), 10);
  if (!pay) return ctx.Fail(Gbk("支付金额不正确：") + ctx.Named("pay"));
  // The card is optional here (required is false), but when sent it must fit the 12-byte field of
  // the head line.
  const std::string card = ctx.Named("cardid");
  if (std::optional<std::string> problem = CardNumberProblem(card, 12, false)) {
    return ctx.Fail(*problem);
  }
  const OrderSettings settings = ReadOrderSettings(ctx.ProgramFolder());
  if (!SelectOrderingDevice(ctx)) return;
  ctx.SetLog(Gbk("结账下单"));

  OrderRules rules{exchange::IsMainInstall(ctx.ProgramFolder()), settings.newAddDish};
  rules.menuPrice = false;
  const std::optional<OrderToSend> order =
      ReadOrderToSend(ctx, ctx.Request().Child(kPayItems), rules, settings.setHeadLine);
  if (!order) return;

  const std::string stamp = exchange::OrderStamp(ctx.Now().day, order->items.front().uid);
  ctx.BeginTFile("DCJZ");
  // The head line is table 8, device uid 7, a blank, cash 7, pay 10, passed-on 4, stamp 9 and card
  // 12 bytes, 58 in all; the checks above keep cash, pay and card within their widths.
  AddTFileLine(ctx, FitWidth(table, 8) + FitWidth(ctx.DeviceUid(), 7) + " " + FitWidth(*cash, 7) +
                        FitWidth(*pay, 10) + FitWidth(ctx.Field(kPayPassedOn), 4) +
                        FitWidth(stamp, 9) + FitWidth(card, 12));
  // Only the line indexes in order->send become dish lines; each sent code goes into the log text
  // followed by a comma.
  for (const std::size_t i : order->send) {
    const DishLine& line = order->lines[i];
    AddTFileLine(ctx, DishLineText(table, line, stamp, settings.newAddDish));
    ctx.AppendLog(line.code + ",");
  }
  NoteRepeatedNumbers(ctx, order->repeatedNumbers);
}

void AnswerPaidOrder(CommandContext& ctx) {
  // The front desk's text becomes the log first, so both a refusal and an acceptance carry it.
  ctx.SetLog(LinesAfterLineFeeds(ctx));
  // Success needs 成功 in the second R-file line; anything else fails with the front desk's text.
  if (!HoldsWord(ctx.RLine(2), Gbk("成功"))) return ctx.Fail(ctx.LogText());
  AnswerOrderPlaced(ctx, PaidOrderPlace(ctx), ctx.LogText());
  // The item numbers are booked only after the answer for the placed order has been added.
  BookAcceptedOrder(ctx, OrderNumbersOf(ctx.Request().Child(kPayItems)));
}

// --- cardxiaof ---

constexpr int kCardTable = 2;
constexpr int kCardConsumption = 3;

// Whole characters of a fixed column, trimmed: a card holder's name is double-byte text.
std::string WholeColumn(std::string_view line, int first, int width) {
  return std::string(text::Trim(text::CopyWhole(line, first, width)));
}

void SendCardRead(CommandContext& ctx) {
  const std::string table = ctx.Field(kCardTable);
  const std::string card = ctx.Named("cardid");
  const std::string password = ctx.Named("pass");
  if (std::optional<std::string> problem = CardNumberProblem(card, 15, true)) {
    return ctx.Fail(*problem);
  }
  if (std::optional<std::string> problem = CardPasswordProblem(password)) {
    return ctx.Fail(*problem);
  }
  ctx.BeginTFile("ZTDK");
  AddTFileLine(ctx, FitWidth(table, 8) + FitWidth(card, 15) + UidField(ctx));
  ctx.AddLine(password);  // checked: one line, no control byte
  ctx.SetLog(Gbk("桌台:") + table + Gbk("  读卡:") + card);
}

void AnswerCardRead(CommandContext& ctx) {
  const std::string status = ctx.RLine(2);
  // n is the first byte of the status line read as a digit, or 0 when it is not a digit. For
  // example, status "2..." gives n 2, a refusal; 0 and 4 to 9 go on to the word check.
  const int n = !status.empty() && status[0] >= '0' && status[0] <= '9' ? status[0] - '0' : 0;
  if (n >= 1 && n <= 3) {
    // The reason is the rest of the status line from column 3, copied in whole characters.
    const std::string reason = text::CopyWhole(status, 3, static_cast<int>(status.size()));
    const std::string log = ctx.LogText() + reason;
    ctx.Fail(text::Trim(reason));
    // The log is read before Fail and set after it, so it holds the request's log text followed by
    // the untrimmed reason.
    ctx.SetLog(log);
    return;
  }
  const std::string whole = WholeText(ctx);
  // A reply with fewer than four lines lacks the bill and card lines read below, so it fails the
  // same way a reply with a failure word does.
  if (HoldsWord(whole, Gbk("失败")) || HoldsWord(whole, Gbk("错误")) || ctx.RLines().size() < 4) {
    ctx.Fail(ctx.RLinesAfterFirst());
    ctx.SetLog(ctx.RLinesAfterFirst());
    return;
  }
  const std::string bill = ctx.RLine(3);
  const std::string card = ctx.RLine(4);
  // Card line columns: balance 16-24, card type 25-34, holder 35-54; bill line: table 1-8, amount
  // 9-17, rebate 18-26, payable 27-35.
  const std::string balance = WholeColumn(card, 16, 9);
  AnswerNode answer = ctx.Answer();
  answer.Add("card")
      .Set("id", ctx.Named("cardid"))
      .Set("cardtype", "1")
      .Set("jine", balance)
      .Set("bonus", "0")
      .Set("type", WholeColumn(card, 25, 10))
      .Set("cust", WholeColumn(card, 35, 20))
      .Set("aid", "");
  answer.Add("jies")
      .Set("xiaofid", ctx.Field(kCardConsumption))
      .Set("amt", WholeColumn(bill, 9, 9))
      .Set("rbt", "")
      .Set("rbtamt", WholeColumn(bill, 18, 9))
      .Set("jine", WholeColumn(bill, 27, 9));
  answer.Add("stat", std::to_string(n));
  // When the device sent no table, the table from the bill line is returned.
  if (text::Trim(ctx.Field(kCardTable)).empty()) answer.Add("deskid", WholeColumn(bill, 1, 8));
  ctx.AppendLog(Gbk("余额:") + balance);
}

// --- jies ---

constexpr int kSettleTable = 2;
constexpr int kSettleConsumption = 3;
constexpr int kSettlePayments = 6;

void SendSettlement(CommandContext& ctx) {
  const std::vector<RequestNode> payments = ctx.Items(kSettlePayments);
  if (payments.empty()) return ctx.Fail(Gbk("没有付款方式"));
  // More than 20 payments are refused before any amount is checked.
  if (payments.size() > kMaxPayments) {
    return ctx.Fail(Gbk("每次结账最多") + std::to_string(kMaxPayments) + Gbk("种付款"));
  }
  std::vector<std::string> lines;
  std::string log = Gbk("结账:") + ctx.Field(kSettleConsumption);
  for (const RequestNode& payment : payments) {
    // Unlike cash and pay, a payment amount may not be empty: every payment line needs a sum.
    const std::optional<std::string> amount = AmountField(payment.Attr("fk"), 9);
    if (!amount || amount->empty()) return ctx.Fail(Gbk("刷卡金额不正确：") + payment.Attr("fk"));
    const std::string card = payment.Attr("cardid");
    if (std::optional<std::string> problem = CardNumberProblem(card, 15, false)) {
      return ctx.Fail(*problem);
    }
    // The lines are collected first, and the T-file is begun only after every payment passes, so
    // one bad payment sends nothing.
    lines.push_back(FitWidth(payment.Attr("uid"), 8) + FitWidth(*amount, 9) + FitWidth(card, 15));
    log += Gbk(" 刷卡:") + *amount;
  }
  ctx.BeginTFile("DKJZ");
  AddTFileLine(ctx, FitWidth(ctx.Field(kSettleTable), 8) + UidField(ctx));
  for (const std::string& line : lines) AddTFileLine(ctx, line);
  ctx.SetLog(log);
}

void AnswerSettlement(CommandContext& ctx) {
  const std::string answerText = ctx.RLinesAfterFirst();
  const std::string whole = WholeText(ctx);
  const std::string log = ctx.LogText() + answerText;
  // Any 失败 or 错误 anywhere in the reply, the first line included, makes it a failure; otherwise the
  // lines after the first go back as html.
  if (HoldsWord(whole, Gbk("失败")) || HoldsWord(whole, Gbk("错误"))) {
    ctx.Fail(answerText);
  } else {
    ctx.Answer().Add("html", answerText);
  }
  ctx.SetLog(log);
}

}  // namespace

std::optional<std::string> CardNumberProblem(std::string_view card, std::size_t width,
                                             bool required) {
  if (card.empty()) {
    if (!required) return std::nullopt;
    return Gbk("没有卡号，请刷卡");
  }
  for (char c : card) {
    // Blanks and control bytes are checked before the length, so a too-long number with a blank
    // reports the blank.
    if (IsControl(c) || c == ' ') return Gbk("卡号不能含有空格或换行");
  }
  // The limit is in bytes: with width 15, a 15-digit number passes and a 16-digit one is refused.
  if (card.size() > width) return Gbk("卡号太长，最多") + std::to_string(width) + Gbk("位");
  return std::nullopt;
}

std::optional<std::string> CardPasswordProblem(std::string_view password) {
  for (char c : password) {
    if (IsControl(c)) return Gbk("密码不能含有换行或控制字符");
  }
  // A password longer than 32 bytes is refused; an empty password passes.
  if (password.size() > kMaxCardPasswordBytes) {
    return Gbk("密码太长，最多") + std::to_string(kMaxCardPasswordBytes) + Gbk("位");
  }
  return std::nullopt;
}

// Each command runs twice: without an R-file it sends, and with one it answers.
void PayAddMenu(CommandContext& ctx) {
  if (ctx.HasAnswer()) return AnswerPaidOrder(ctx);
  SendPaidOrder(ctx);
}

void HuiykXiaof(CommandContext& ctx) {
  if (ctx.HasAnswer()) return AnswerCardRead(ctx);
  SendCardRead(ctx);
}

void JiesXiaof(CommandContext& ctx) {
  if (ctx.HasAnswer()) return AnswerSettlement(ctx);
  SendSettlement(ctx);
}

}  // namespace orvanta::waiterhub::commands
