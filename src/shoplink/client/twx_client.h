#pragma once
// The online platform's client. Every call is one signed form post to
// <API base address><operation word>; the answer is JSON. One instance serves the process.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "shoplink/bridge/o2_order.h"
#include "shoplink/bridge/o2_pay.h"
#include "shoplink/client/http_post.h"
#include "shoplink/client/name_value_list.h"
#include "shoplink/settings/bridge_settings.h"
#include "shoplink/store/local_store.h"
#include "shoplink/store/shop_log.h"

namespace orvanta::shoplink::client {

// The base address used when the settings name none.
inline constexpr char kDefaultApiUrl[] = "http://127.0.0.1:8090/Api/";

// Raised by ClearParam when another request holds the client for too long.
class ClientBusyError : public std::runtime_error {
 public:
  ClientBusyError();
};

// The message ClientBusyError carries.
inline constexpr char kBusyMessage[] = "！,请稍后再试！";

// A call the platform did not answer (no connection, a time-out, an HTTP error status).
struct PlatformFailure {
  std::string func;   // the operation word
  std::string error;  // the transfer's reason
  std::string brief;  // the same in a few words ("HTTP 500", "无法连接")
};

// Where the platform is and who the shop is: copied from the bridge settings at every polling
// tick and after the settings dialog.
struct PlatformAccess {
  std::string apiUrl = kDefaultApiUrl;
  std::string key;        // the shared signing key; never logged
  std::string shopId;     // sent as msid
  bool debugLog = false;  // requests and answers into the log
};

// The access the bridge settings give.
PlatformAccess AccessOf(const settings::BridgeSettings& settings);

// How long a request waits for the client another request holds (31 rounds of 100 ms).
inline constexpr std::chrono::milliseconds kBusyTimeout{3100};

// One request holds the client from ClearParam to the end of its post; a second caller waits for
// it (at most the busy time-out). The access, the limits and the hooks may be set from any thread.
class TWXClient {
 public:
  explicit TWXClient(const store::ShopLog& log, platform::Clock clock = platform::LocalNow);

  void SetAccess(PlatformAccess access);
  PlatformAccess Access() const;
  void SetLimits(const HttpLimits& limits);
  HttpLimits Limits() const;
  // Draws the nonce (0 ... 2147483646); tests fix it.
  void SetNonce(std::function<std::uint32_t()> nonce);
  // Shows the platform's refusal text to a person (a message box in the windows, a log line
  // without them).
  void SetShowMessage(std::function<void(const std::string&)> show);
  // How long ClearParam waits for the client (kBusyTimeout); tests shorten it.
  void SetBusyTimeout(std::chrono::milliseconds timeout);
  std::chrono::milliseconds BusyTimeout() const;

  // The order ids of the last iwxGetOrderList.
  const std::vector<std::string>& Orders() const { return orders_; }
  // When the last iwxGetOrder returned none because the answer holds the order but it cannot be
  // read: why (such an answer is the same at every fetch). Empty otherwise.
  const std::string& UnreadableOrder() const { return unreadableOrder_; }
  // The payment requests of the last iwxGetCashRequest.
  const bridge::TO2PayList& Paylist() const { return paylist_; }

  bool FisBusy() const;
  // How many callers wait in ClearParam for the client now.
  int WaitingCallers() const;
  // How many calls found the platform unreachable since start, and the last of them: a tick that
  // sees the count move tells the status window.
  std::uint64_t FailureCount() const { return failureCount_; }
  const PlatformFailure& LastFailure() const { return lastFailure_; }

  // Waits until no other request holds the client (at most the busy time-out, then
  // ClientBusyError), takes it for this request and empties the request's parameters and body
  // fields. Every operation starts with it; iwxPost and iwxUploadImage give the client back.
  void ClearParam();
  // A query parameter (signed) and a body field (not signed) of the request being built.
  void AddParam(std::string_view key, std::string_view value);
  void AddPost(std::string_view key, std::string_view value);

  // The signed URL for operation `func` from the query parameters (which afterwards hold the
  // encoded values).
  std::string iwxGetUrl(std::string_view func);
  // Posts the body fields to the signed URL; the answer text, empty on any failure (logged).
  // Gives the client back in every case.
  std::string iwxPost(std::string_view func);

  std::string iwxGetNewOrder();
  int iwxGetNotify();
  int iwxGetOrderList();
  // Fetches, parses and stores the order; nullptr when any of it fails (logged).
  bridge::TO2Order* iwxGetOrder(std::string_view id, store::LocalStore& store,
                                const catalogue::TMenuList& menu,
                                const catalogue::TZuotList& tables);
  // The platform's refusal text is shown; the answer, empty when the post failed.
  std::string iwxConfirmNewOrder(std::string_view orderId, int status, std::string_view op,
                                 std::string_view table);
  // The platform's answer, empty when the post failed.
  std::string iwxConfirmOrder(const bridge::TO2Order& order, int status, std::string_view msg,
                              std::string_view hint);
  // Fetches the payment requests into Paylist and stores them; how many there are.
  int iwxGetCashRequest(store::LocalStore& store);
  // Posts (cash_post_bill) the bill document for a payment request (state "1") or that there is
  // none ("-1"); the answer.
  std::string iwxPostBill(std::string_view payId, std::string_view state, std::string_view data);
  // Reports (cash_post_cash) a payment settled at the front desk; the answer.
  std::string iwxPostCash(std::string_view payId, std::string_view deskId);
  // Uploads (do_upload_pic) one dish picture as the multipart part "file" named <gdsid>.jpg. True
  // in every case once sent; a file that cannot be read throws before anything is sent.
  bool iwxUploadImage(std::string_view gdsid, const std::filesystem::path& imageFile);

 private:
  // The client is taken by this request (AddParam and AddPost take it too, as iwxPost does).
  void MarkBusy();
  // The request ends: the client is free for the next caller.
  void GiveBack();
  void Debug(std::string_view text) const;
  // Through the show hook set last.
  void Show(const std::string& text) const;
  void LogFailure(std::string_view func, std::string_view error) const;
  // A transfer that failed: logged and kept for the status window.
  void Unanswered(std::string_view func, const HttpResult& posted);

  const store::ShopLog& log_;
  platform::Clock clock_;

  mutable std::mutex mutex_;  // guards what follows up to the request's own state
  std::condition_variable idle_;
  bool busy_ = false;
  int waiting_ = 0;
  std::chrono::milliseconds busyTimeout_ = kBusyTimeout;
  PlatformAccess access_;
  HttpLimits limits_;
  std::function<std::uint32_t()> nonce_;
  std::function<void(const std::string&)> showMessage_;

  // The request's own state, touched only by the caller that holds the client.
  NameValueList LParam;     // query parameters of the next request, signed
  NameValueList LPost;      // body fields of the next request, not signed
  bridge::TO2Order OOrder;  // the order last fetched by iwxGetOrder
  std::string unreadableOrder_;
  std::vector<std::string> orders_;
  bridge::TO2PayList paylist_;
  std::uint64_t failureCount_ = 0;
  PlatformFailure lastFailure_;
};

// "yyyyMMddhhnnss".
std::string PlatformTimestamp(const platform::LocalTime& t);

}  // namespace orvanta::shoplink::client
