/*
 * Answers `prepay` and `checkpay` directly through the payment relay, without a T-file. Both
 * handlers first set a log line, then check the device's values, then ask the relay once per
 * wallet, Alipay first and WeChat second. Any relay failure replaces the whole answer with an
 * error.
 */
#include "waiterhub/commands/qr_payment_commands.h"

#include <optional>
#include <string>

#include "catalogue/catalogue.h"
#include "text/currency.h"
#include "text/gbk_width.h"
#include "waiterhub/commands/gbk_text.h"
#include "waiterhub/payrelay/payment_relay.h"
#include "waiterhub/protocol/command_context.h"

namespace orvanta::waiterhub::commands {

using protocol::AnswerNode;
using protocol::CommandContext;

namespace {

using payrelay::Wallet;

constexpr int kTable = 2;
constexpr int kConsumption = 3;
// The longest amount a device may ask a QR code for.
constexpr int kMaxAmountBytes = 12;
// A buyer's account in the log text.
constexpr int kMaxLoggedBuyerBytes = 64;

// The device's answer when the relay failed, and why in the log text.
void RelayFailed(CommandContext& ctx, std::string_view reason) {
  // The log is read before Fail and set again after it, so the request's log line is kept with the
  // message and reason appended.
  const std::string log = ctx.LogText();
  const std::string message = Gbk("支付服务无法连接或应答有误，请稍后再试");
  ctx.Fail(message);
  // The relay's reason is cut to whole characters of at most kMaxRelayReasonBytes.
  ctx.SetLog(log + " " + message + ": " + text::CopyWhole(reason, 1, kMaxRelayReasonBytes));
}

void NoRelay(CommandContext& ctx) {
  const std::string log = ctx.LogText();
  const std::string message = Gbk("没有设置在线支付服务");
  ctx.Fail(message);
  ctx.SetLog(log + " " + message);
}

// The table's name from the table list, or the table as the device sent it.
std::string TableName(CommandContext& ctx, const std::string& table) {
  // Without a catalogue, or when the table is not in the table list, the device's text is used as
  // the name.
  if (!ctx.HasCatalogue()) return table;
  catalogue::TZuotList& tables = ctx.Catalogue().GetZuotList();
  const int index = tables.IndexOf(table);
  if (index < 0) return table;
  return std::string(text::Trim(tables[index].Name));
}

}  // namespace

void PrePay(CommandContext& ctx) {
  const std::string table = ctx.Field(kTable);
  // The log is set before any check, so every failure branch below can build on it.
  ctx.SetLog(Gbk("请求在线支付,") + table);
  const std::string amountText(text::Trim(ctx.Named("amount")));
  const std::optional<text::Currency> amount = text::Currency::Parse(amountText);
  // The amount must parse, be above zero and be at most 12 bytes after trimming. The message
  // quotes at most 12 bytes of what was sent.
  if (!amount || *amount <= text::Currency() || amountText.size() > kMaxAmountBytes) {
    const std::string log = ctx.LogText();
    ctx.Fail(Gbk("支付金额不正确：") + text::CopyWhole(amountText, 1, kMaxAmountBytes));
    ctx.SetLog(log);
    return;
  }
  payrelay::PaymentRelay* relay = ctx.PayRelay();
  if (!relay) return NoRelay(ctx);

  payrelay::QrOrder order;
  order.pushId = ctx.Named("pushid");
  order.tableName = TableName(ctx, table);
  order.consumptionId = ctx.Field(kConsumption);
  order.amount = amount->ToString();
  order.now = ctx.Now();
  std::optional<payrelay::QrCode> codes[2];
  const Wallet wallets[2] = {Wallet::AliPay, Wallet::WeiXin};
  // A relay failure for either wallet ends the command with no QR code at all. A reply carrying no
  // code only leaves out that wallet's fields.
  for (int i = 0; i < 2; ++i) {
    platform::Loaded<std::optional<payrelay::QrCode>> code =
        relay->RequestQrCode(wallets[i], order);
    if (!code) return RelayFailed(ctx, code.Reason());
    codes[i] = std::move(code.Value());
  }
  AnswerNode answer = ctx.Answer();
  if (codes[0]) {
    answer.Add("AliGoodID", codes[0]->goodId);
    answer.Add("AliURL", codes[0]->url);
  }
  if (codes[1]) {
    answer.Add("WXGoodID", codes[1]->goodId);
    answer.Add("WXURL", codes[1]->url);
  }
}

void CheckPay(CommandContext& ctx) {
  ctx.SetLog(Gbk("等待支付完成,") + ctx.Field(2));
  const std::string ids[2] = {ctx.Named("aligoodid"), ctx.Named("wxgoodid")};
  for (const std::string& id : ids) {
    // Every id is checked before the relay is asked, so one overlong id refuses the whole request.
    if (id.size() > std::size_t(kMaxGoodIdBytes)) {
      const std::string log = ctx.LogText();
      ctx.Fail(Gbk("支付单号不正确"));
      ctx.SetLog(log);
      return;
    }
  }
  std::string status = "0";
  std::string mode;
  std::string buyer;
  const Wallet wallets[2] = {Wallet::AliPay, Wallet::WeiXin};
  const char* modes[2] = {"AliPay", "WeiXin"};
  const std::string done[2] = {Gbk("->已完成->支付宝"), Gbk("->已完成->微信")};
  for (int i = 0; i < 2; ++i) {
    // An empty id is not asked about, so with both ids empty no relay is needed and the answer is
    // status "0".
    if (ids[i].empty()) continue;
    payrelay::PaymentRelay* relay = ctx.PayRelay();
    if (!relay) return NoRelay(ctx);
    const platform::Loaded<payrelay::PaymentState> state = relay->CheckPayment(wallets[i], ids[i]);
    if (!state) return RelayFailed(ctx, state.Reason());
    // When both wallets report paid, the WeChat pass runs second and leaves its mode and buyer in
    // the answer; each paid wallet adds a line to the log.
    if (state.Value().paid) {
      status = "1";
      mode = modes[i];
      buyer = state.Value().buyer;
      ctx.AppendLog(done[i] + text::CopyWhole(buyer, 1, kMaxLoggedBuyerBytes));
    } else if (i == 0) {
      // Only the Alipay reply resets the status: a WeChat payment found unpaid leaves a paid
      // Alipay one standing.
      status = "0";
    }
  }
  AnswerNode answer = ctx.Answer();
  answer.Add("status", status);
  answer.Add("PayMode", mode);
  answer.Add("buyer", buyer);
}

}  // namespace orvanta::waiterhub::commands
