/*
 * Makes the relay's calls over HTTP GET. The path builders produce a real path and a key-masked
 * one; Get sends the real one within the configured limits, and the reply readers turn the body
 * into a result. Every failure becomes a Failed result, never an exception, and its reason begins
 * with "GET" and the masked, shortened path. The atomic cancelled_ flag is shared by Cancel and
 * the HTTP client, which watches it during a transfer.
 */
#include "waiterhub/payrelay/http_payment_relay.h"

#include <memory>

#include "net/http_client.h"
#include "waiterhub/settings/gateway_settings.h"

namespace orvanta::waiterhub::payrelay {

using settings::GatewaySettings;

namespace {

// A failure reason repeats at most this much of the path: the goods text makes it long.
constexpr int kMaxLoggedPathBytes = 160;

std::string ForLog(const std::string& path) {
  // A 200-byte path, for example, is logged as its first 160 bytes followed by "...". The cut may
  // fall inside a percent escape.
  if (path.size() <= std::size_t(kMaxLoggedPathBytes)) return path;
  return path.substr(0, kMaxLoggedPathBytes) + "...";
}

template <class T>
platform::Loaded<T> Failed(const std::string& reason) {
  return platform::Loaded<T>::Failed(reason);
}

}  // namespace

HttpPaymentRelay::HttpPaymentRelay(std::string baseUrl, ShopAccounts accounts, RelayLimits limits)
    : baseUrl_(std::move(baseUrl)), accounts_(std::move(accounts)), limits_(limits) {
  while (!baseUrl_.empty() && baseUrl_.back() == '/') baseUrl_.pop_back();
}

std::unique_ptr<HttpPaymentRelay> HttpPaymentRelay::FromSettings(const GatewaySettings& settings,
                                                                 RelayLimits limits) {
  return std::make_unique<HttpPaymentRelay>(
      settings.payUrl,
      ShopAccounts{settings.aliShopId, settings.aliShopKey, settings.wxShopId, settings.wxAppId,
                   settings.wxShopKey},
      limits);
}

platform::Loaded<std::string> HttpPaymentRelay::Get(const std::string& pathAndQuery,
                                                    const std::string& logPath) const {
  const std::string where = "GET " + ForLog(logPath) + ": ";
  // Checked before the request is built, so calls after Cancel fail without touching the network.
  if (cancelled_) return Failed<std::string>(where + "the gateway is stopping");
  net::HttpRequest request;
  request.url = baseUrl_ + pathAndQuery;
  request.headers = {"Content-Type: application/x-www-form-urlencoded;charset=utf-8"};
  request.limits = {limits_.connect, limits_.total, limits_.maxReplyBytes};
  // The client gets the flag's address so it can stop a transfer that is already running.
  request.cancelled = &cancelled_;
  net::HttpAnswer answer = net::HttpGet(request);
  switch (answer.failure) {
    case net::HttpFailure::kNone:
      return std::move(answer.body);
    case net::HttpFailure::kNoClient:
      return Failed<std::string>(where + "the HTTP client could not be created");
    case net::HttpFailure::kTooLong:
      return Failed<std::string>(where + "reply longer than " +
                                 std::to_string(limits_.maxReplyBytes) + " bytes");
    case net::HttpFailure::kCannotConnect:
    case net::HttpFailure::kTimedOut:
    case net::HttpFailure::kTransfer:
      return Failed<std::string>(where + answer.transferError);
    case net::HttpFailure::kStatus:
      break;
  }
  // Reached for kStatus, with the reason naming the status code the server gave.
  return Failed<std::string>(where + "HTTP " + std::to_string(answer.status));
}

platform::Loaded<std::optional<QrCode>> HttpPaymentRelay::RequestQrCode(Wallet wallet,
                                                                        const QrOrder& order) {
  // The masked path is built only for messages. The unmasked one is sent and never put in a
  // reason.
  const std::string logPath = QrCodePath(wallet, order, accounts_, true);
  platform::Loaded<std::string> body = Get(QrCodePath(wallet, order, accounts_), logPath);
  if (!body) return Failed<std::optional<QrCode>>(body.Reason());
  platform::Loaded<std::optional<QrCode>> code = ReadQrCodeReply(body.Value());
  // A reply that arrived but could not be read gets the same masked prefix that Get uses, so both
  // kinds of failure read alike.
  if (!code) return Failed<std::optional<QrCode>>("GET " + ForLog(logPath) + ": " + code.Reason());
  // A success may still hold nullopt when the reply has no GoodID.
  return code;
}

platform::Loaded<PaymentState> HttpPaymentRelay::CheckPayment(Wallet wallet,
                                                              std::string_view goodId) {
  // The payment path carries no shop key, so it serves as its own log path.
  const std::string path = PaymentPath(wallet, goodId);
  platform::Loaded<std::string> body = Get(path, path);
  if (!body) return Failed<PaymentState>(body.Reason());
  platform::Loaded<PaymentState> state = ReadPaymentReply(wallet, body.Value());
  if (!state) return Failed<PaymentState>("GET " + ForLog(path) + ": " + state.Reason());
  return state;
}

}  // namespace orvanta::waiterhub::payrelay
