/*
 * Builds the relay's request paths and reads its JSON replies, converting between the gateway's
 * GBK texts and the UTF-8 the relay uses. QrCodePath and PaymentPath assemble percent-encoded
 * queries, and QrCodePath can mask the shop key for messages. GoodsText embeds a goods description
 * whose validity window comes from AddSeconds. The reply readers go through ParseObject and
 * TextMember: an unparsable body or a non-object is a failure, while absent members read as empty
 * or unpaid.
 */
#include "waiterhub/payrelay/relay_texts.h"

#include <chrono>

#include <nlohmann/json.hpp>

#include "net/percent_encoding.h"
#include "platform/local_time.h"
#include "text/codec.h"

namespace orvanta::waiterhub::payrelay {
namespace {

using nlohmann::json;

// GBK text of the device or the table list, as the relay reads it.
std::string QueryValue(std::string_view gbk) { return net::PercentEncode(text::GbkToUtf8(gbk)); }

// A member's text: strings as they are, numbers written out; anything else is absent.
std::optional<std::string> TextMember(const json& reply, const char* name) {
  // A number is written out by dump, so a GoodID of 123 reads as "123". Booleans, null, arrays and
  // objects count as absent.
  const auto it = reply.find(name);
  if (it == reply.end()) return std::nullopt;
  if (it->is_string()) return it->get<std::string>();
  if (it->is_number()) return it->dump();
  return std::nullopt;
}

platform::Loaded<json> ParseObject(std::string_view body) {
  // Parsing with exceptions off gives a discarded value instead of throwing on bad input.
  json reply = json::parse(body.begin(), body.end(), nullptr, false);
  if (reply.is_discarded()) {
    return platform::Loaded<json>::Failed(body.empty() ? "empty reply" : "reply is not JSON");
  }
  if (!reply.is_object()) return platform::Loaded<json>::Failed("reply is not a JSON object");
  return reply;
}

}  // namespace

std::string RelayTime(const platform::LocalTime& t) { return platform::DateTimeText(t); }

platform::LocalTime AddSeconds(const platform::LocalTime& t, long long seconds) {
  using namespace std::chrono;
  // The time of day becomes seconds so the sum can cross midnight in either direction; the date
  // then moves by whole days.
  const long long total =
      (static_cast<long long>(t.hour) * 60 + t.minute) * 60 + t.second + seconds;
  long long days = total / 86400;
  long long rest = total % 86400;
  // Integer division truncates toward zero, so negative totals need a borrow. For example,
  // 00:30:00 minus 3600 s gives total -1800, days 0 and rest -1800. The borrow makes rest 84600
  // and days -1, which is 23:30:00 on the day before.
  if (rest < 0) {
    rest += 86400;
    days -= 1;
  }
  // For example, 23:00:00 plus 8640 s gives 91440 s: days 1 and rest 5040, so 01:24:00 on the next
  // calendar day. Month and year roll over through the calendar types.
  const year_month_day date{platform::DayOf(t) + std::chrono::days(days)};
  // Copying t keeps any other fields it has.
  platform::LocalTime out = t;
  out.year = static_cast<int>(date.year());
  out.month = static_cast<int>(static_cast<unsigned>(date.month()));
  out.day = static_cast<int>(static_cast<unsigned>(date.day()));
  out.hour = static_cast<int>(rest / 3600);
  out.minute = static_cast<int>(rest / 60 % 60);
  out.second = static_cast<int>(rest % 60);
  return out;
}

std::string GoodsText(std::string_view amount, const platform::LocalTime& now) {
  // 0.1 day.
  constexpr long long kOfferSeconds = 8640;
  const std::string a(amount);
  // The amount is placed as given in both the price and the description. The expiry window is two
  // RelayTime texts joined by "|".
  return "{\"id\": \"\", \"name\": \"您的账单\", \"price\": \"" + a + "\", \"expiry_date\": \"" +
         RelayTime(now) + "|" + RelayTime(AddSeconds(now, kOfferSeconds)) +
         "\", \"desc\": \"您一共消费了" + a + "元\",}";
}

std::string QrCodePath(Wallet wallet, const QrOrder& order, const ShopAccounts& accounts,
                       bool masked) {
  // Each value is converted to UTF-8 and then percent-encoded, while the goods text is
  // percent-encoded directly without the GBK conversion.
  const std::string tail = "&deskname=" + QueryValue(order.tableName) +
                           "&xiaofid=" + QueryValue(order.consumptionId) +
                           "&goodinfo=" + net::PercentEncode(GoodsText(order.amount, order.now));
  if (wallet == Wallet::AliPay) {
    // Masking replaces only the key with "***"; apart from the key, a masked path has the same
    // text as the real one.
    return "/ipadpay/getaliewm.do?pushid=" + QueryValue(order.pushId) +
           "&shopid=" + QueryValue(accounts.aliShopId) +
           "&shopkey=" + (masked ? "***" : QueryValue(accounts.aliShopKey)) + tail;
  }
  return "/ipadpay/getwxewm.do?pushid=" + QueryValue(order.pushId) +
         "&appid=" + QueryValue(accounts.wxAppId) + "&shopid=" + QueryValue(accounts.wxShopId) +
         "&shopkey=" + (masked ? "***" : QueryValue(accounts.wxShopKey)) + tail;
}

std::string PaymentPath(Wallet wallet, std::string_view goodId) {
  // The goodId goes back the same way the other values go out: converted from GBK to UTF-8 and
  // percent-encoded.
  return std::string(wallet == Wallet::AliPay ? "/ipadpay/alipayfinish.do?goodid="
                                              : "/ipadpay/wxpayfinish.do?goodid=") +
         QueryValue(goodId);
}

platform::Loaded<std::optional<QrCode>> ReadQrCodeReply(std::string_view body) {
  platform::Loaded<json> reply = ParseObject(body);
  if (!reply) return platform::Loaded<std::optional<QrCode>>::Failed(reply.Reason());
  const std::optional<std::string> goodId = TextMember(reply.Value(), "GoodID");
  // A missing or empty GoodID is not a failure: the relay answered but named no payment, so the
  // result holds nullopt.
  if (!goodId || goodId->empty()) return std::optional<QrCode>();
  QrCode code;
  code.goodId = text::Utf8ToGbk(*goodId);
  // A missing URL gives an empty url.
  code.url = text::Utf8ToGbk(TextMember(reply.Value(), "URL").value_or(""));
  return std::optional<QrCode>(std::move(code));
}

platform::Loaded<PaymentState> ReadPaymentReply(Wallet wallet, std::string_view body) {
  platform::Loaded<json> reply = ParseObject(body);
  if (!reply) return platform::Loaded<PaymentState>::Failed(reply.Reason());
  PaymentState state;
  // Paid only when res is the string "success". A numeric res dumps to digits and never matches,
  // and a missing res means unpaid.
  state.paid = TextMember(reply.Value(), "res") == std::optional<std::string>("success");
  if (state.paid) {
    // The buyer member is chosen by wallet and read only when paid, so an unpaid state keeps an
    // empty buyer.
    const char* buyer = wallet == Wallet::AliPay ? "alibuyer" : "wxbuyer";
    state.buyer = text::Utf8ToGbk(TextMember(reply.Value(), buyer).value_or(""));
  }
  return state;
}

}  // namespace orvanta::waiterhub::payrelay
