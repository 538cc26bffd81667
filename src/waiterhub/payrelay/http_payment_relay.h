#pragma once
// The payment relay over plain HTTP GET (libcurl). Every request is bounded: it gives up when the
// connection is not made within `connect`, when the whole request has not ended within `total`,
// and when the reply grows beyond `maxReplyBytes`. A command asks at most two requests, so the
// device that asked waits at most 2 x total (16 s with the defaults); the gateway makes them beside
// its request worker. Failure reasons name the path with the shop key masked, never the key.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>
#include <string>

#include "waiterhub/payrelay/payment_relay.h"
#include "waiterhub/payrelay/relay_texts.h"

namespace orvanta::waiterhub::settings {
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
  static std::unique_ptr<HttpPaymentRelay> FromSettings(const settings::GatewaySettings& settings,
                                                        RelayLimits limits = {});

  platform::Loaded<std::optional<QrCode>> RequestQrCode(Wallet wallet,
                                                        const QrOrder& order) override;
  platform::Loaded<PaymentState> CheckPayment(Wallet wallet, std::string_view goodId) override;

  // One GET of `pathAndQuery` within the limits: the reply's body, or why not (the reason names
  // `logPath`, never `pathAndQuery`).
  platform::Loaded<std::string> Get(const std::string& pathAndQuery,
                                    const std::string& logPath) const;

  // Any thread: ends the requests in progress within about a second, and fails every later one
  // at once (used when the gateway stops).
  void Cancel() { cancelled_ = true; }

 private:
  std::string baseUrl_;
  ShopAccounts accounts_;
  RelayLimits limits_;
  std::atomic<bool> cancelled_{false};
};

}  // namespace orvanta::waiterhub::payrelay
