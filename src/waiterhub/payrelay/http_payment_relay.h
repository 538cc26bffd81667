#pragma once
// The payment relay over plain HTTP GET (libcurl). Every request is bounded: it gives up when the
// connection is not made within `connect`, when the whole request has not ended within `total`,
// and when the reply grows beyond `maxReplyBytes`. A command asks at most two requests, so the
// worker is held at most 2 x total (16 s with the defaults). Failure reasons name the path with
// the shop key masked, never the key.
#include <chrono>
#include <cstddef>
#include <string>

#include "waiterhub/payrelay/payment_relay.h"
#include "waiterhub/payrelay/relay_texts.h"

namespace orvanta::waiterhub {
struct GatewaySettings;
}

namespace orvanta::waiterhub::payrelay {

struct RelayLimits {
  std::chrono::milliseconds connect{3000};
  std::chrono::milliseconds total{8000};
  std::size_t maxReplyBytes = std::size_t{64} * 1024;
};

class HttpPaymentRelay : public PaymentRelay {
 public:
  // `baseUrl` like "http://127.0.0.1:8088" (a trailing "/" is ignored).
  HttpPaymentRelay(std::string baseUrl, ShopAccounts accounts, RelayLimits limits = {});
  // From the gateway's settings (PAYURL and the shop accounts).
  static HttpPaymentRelay FromSettings(const GatewaySettings& settings, RelayLimits limits = {});

  platform::Loaded<std::optional<QrCode>> RequestQrCode(Wallet wallet,
                                                        const QrOrder& order) override;
  platform::Loaded<PaymentState> CheckPayment(Wallet wallet, std::string_view goodId) override;

  // One GET of `pathAndQuery` within the limits: the reply's body, or why not (the reason names
  // `logPath`, never `pathAndQuery`).
  platform::Loaded<std::string> Get(const std::string& pathAndQuery,
                                    const std::string& logPath) const;

 private:
  std::string baseUrl_;
  ShopAccounts accounts_;
  RelayLimits limits_;
};

}  // namespace orvanta::waiterhub::payrelay
