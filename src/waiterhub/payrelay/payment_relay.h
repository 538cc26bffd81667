#pragma once
// What the bill commands ask of the payment relay, the internet service that makes the QR codes of
// Alipay and WeChat payments and tells whether one was paid. Handlers get it through their
// context; the gateway gives the HTTP client of http_payment_relay.h. Texts are GBK.
#include <optional>
#include <string>
#include <string_view>

#include "platform/clock.h"
#include "platform/loaded.h"

namespace orvanta::waiterhub::payrelay {

enum class Wallet { AliPay, WeiXin };

// One bill to be paid by QR code.
struct QrOrder {
  std::string pushId;         // the device's push channel
  std::string tableName;      // the table's name (or the table as the device sent it)
  std::string consumptionId;  // the bill
  std::string amount;         // a plain decimal
  platform::LocalTime now;    // the goods' offer starts now and lasts 0.1 day
};

struct QrCode {
  std::string goodId;  // the relay's id of the payment, asked for by CheckPayment
  std::string url;     // what the QR code shows
};

struct PaymentState {
  bool paid = false;
  std::string buyer;  // the paying account, when paid
};

class PaymentRelay {
 public:
  virtual ~PaymentRelay() = default;
  // The QR code of the wallet for the order; nullopt when the relay's reply holds no GoodID. The
  // reason (no key in it) when the relay could not be reached or answered wrongly.
  virtual platform::Loaded<std::optional<QrCode>> RequestQrCode(Wallet wallet,
                                                                const QrOrder& order) = 0;
  // Whether the payment `goodId` of the wallet is complete.
  virtual platform::Loaded<PaymentState> CheckPayment(Wallet wallet, std::string_view goodId) = 0;
};

}  // namespace orvanta::waiterhub::payrelay
