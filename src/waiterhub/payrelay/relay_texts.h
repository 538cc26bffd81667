#pragma once
// The texts of the payment relay's requests and replies, without any I/O: the request paths with
// their query (every value UTF-8 and percent-encoded), the goods text, and the reading of the JSON
// replies.
#include <optional>
#include <string>
#include <string_view>

#include "platform/loaded.h"
#include "waiterhub/payrelay/payment_relay.h"

namespace orvanta::waiterhub::payrelay {

// The restaurant's accounts at the relay (REVUDAD: AliShopID, AliShopKey, WXShopID, WXAPPID,
// WXShopKey), as the settings hold them.
struct ShopAccounts {
  std::string aliShopId;
  std::string aliShopKey;
  std::string wxShopId;
  std::string wxAppId;
  std::string wxShopKey;
};

// "yyyy-MM-dd HH:nn:ss"
std::string RelayTime(const platform::LocalTime& t);
// `t` plus `seconds`, across days, months and years.
platform::LocalTime AddSeconds(const platform::LocalTime& t, long long seconds);

// The goods of a bill, UTF-8 (before percent-encoding):
// {"id": "", "name": "您的账单", "price": "<amount>", "expiry_date": "<now>|<now + 0.1 day>",
//  "desc": "您一共消费了<amount>元",}
std::string GoodsText(std::string_view amount, const platform::LocalTime& now);

// The path and query of a QR-code request. `masked` writes "***" instead of the shop key, for
// the log.
std::string QrCodePath(Wallet wallet, const QrOrder& order, const ShopAccounts& accounts,
                       bool masked = false);
// The path and query that asks whether `goodId` was paid.
std::string PaymentPath(Wallet wallet, std::string_view goodId);

// A QR-code reply: GoodID and URL (GBK), nullopt when there is no GoodID; the reason when the
// reply is not a JSON object.
platform::Loaded<std::optional<QrCode>> ReadQrCodeReply(std::string_view body);
// A payment reply: paid when "res" is "success"; the buyer from "alibuyer" / "wxbuyer" (GBK).
platform::Loaded<PaymentState> ReadPaymentReply(Wallet wallet, std::string_view body);

}  // namespace orvanta::waiterhub::payrelay
