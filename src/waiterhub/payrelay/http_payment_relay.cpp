#include "waiterhub/payrelay/http_payment_relay.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>

#include "waiterhub/settings/gateway_settings.h"

namespace orvanta::waiterhub::payrelay {

using settings::GatewaySettings;

namespace {

// A failure reason repeats at most this much of the path: the goods text makes it long.
constexpr int kMaxLoggedPathBytes = 160;

void InitCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Sink {
  std::string body;
  std::size_t limit = 0;
  bool tooBig = false;
};

std::size_t Collect(char* data, std::size_t size, std::size_t count, void* user) {
  auto* sink = static_cast<Sink*>(user);
  const std::size_t n = size * count;
  if (sink->body.size() + n > sink->limit) {
    sink->tooBig = true;
    return 0;  // ends the transfer
  }
  sink->body.append(data, n);
  return n;
}

// Called by libcurl during a transfer, at least about once a second: non-zero ends it.
int EndWhenCancelled(void* cancelled, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<const std::atomic<bool>*>(cancelled)->load() ? 1 : 0;
}

std::string ForLog(const std::string& path) {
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
  InitCurlOnce();
  const std::string where = "GET " + ForLog(logPath) + ": ";
  if (cancelled_) return Failed<std::string>(where + "the gateway is stopping");
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
  if (!curl) return Failed<std::string>(where + "the HTTP client could not be created");
  std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headers(
      curl_slist_append(nullptr, "Content-Type: application/x-www-form-urlencoded;charset=utf-8"),
      curl_slist_free_all);
  Sink sink;
  sink.limit = limits_.maxReplyBytes;
  const std::string url = baseUrl_ + pathAndQuery;
  CURL* h = curl.get();
  curl_easy_setopt(h, CURLOPT_URL, url.c_str());
  curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, Collect);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &sink);
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limits_.connect.count()));
  curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(limits_.total.count()));
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, EndWhenCancelled);
  curl_easy_setopt(h, CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(&cancelled_));
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);

  const CURLcode code = curl_easy_perform(h);
  long status = 0;
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
  if (sink.tooBig) {
    return Failed<std::string>(where + "reply longer than " +
                               std::to_string(limits_.maxReplyBytes) + " bytes");
  }
  if (code != CURLE_OK) return Failed<std::string>(where + curl_easy_strerror(code));
  if (status < 200 || status > 299) {
    return Failed<std::string>(where + "HTTP " + std::to_string(status));
  }
  return std::move(sink.body);
}

platform::Loaded<std::optional<QrCode>> HttpPaymentRelay::RequestQrCode(Wallet wallet,
                                                                        const QrOrder& order) {
  const std::string logPath = QrCodePath(wallet, order, accounts_, true);
  platform::Loaded<std::string> body = Get(QrCodePath(wallet, order, accounts_), logPath);
  if (!body) return Failed<std::optional<QrCode>>(body.Reason());
  platform::Loaded<std::optional<QrCode>> code = ReadQrCodeReply(body.Value());
  if (!code) return Failed<std::optional<QrCode>>("GET " + ForLog(logPath) + ": " + code.Reason());
  return code;
}

platform::Loaded<PaymentState> HttpPaymentRelay::CheckPayment(Wallet wallet,
                                                              std::string_view goodId) {
  const std::string path = PaymentPath(wallet, goodId);
  platform::Loaded<std::string> body = Get(path, path);
  if (!body) return Failed<PaymentState>(body.Reason());
  platform::Loaded<PaymentState> state = ReadPaymentReply(wallet, body.Value());
  if (!state) return Failed<PaymentState>("GET " + ForLog(path) + ": " + state.Reason());
  return state;
}

}  // namespace orvanta::waiterhub::payrelay
