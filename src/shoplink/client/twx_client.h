#pragma once
// TWXClient: the online platform's client. Every call is one signed form post to
// <API base address><operation word>; the answer is JSON. One instance serves the process.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "shoplink/bridge/o2_order.h"
#include "shoplink/bridge/o2_pay.h"
#include "shoplink/client/http_post.h"
#include "shoplink/client/name_value_list.h"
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

class TWXClient {
 public:
  explicit TWXClient(const store::ShopLog& log, platform::Clock clock = platform::LocalNow);

  // Copied from the bridge settings at every polling tick and after the settings dialog.
  std::string FiwxKey;     // the shared signing key; never logged
  std::string FiwxShopID;  // sent as msid
  bool bDebugLog = false;  // requests and answers into the log
  std::string ApiUrl = kDefaultApiUrl;
  HttpLimits Limits;

  // Draws the nonce (0 ... 2147483646); tests fix it.
  std::function<std::uint32_t()> Nonce;
  // Shows the platform's refusal text to a person (a message box in the windows, a log line
  // without them).
  std::function<void(const std::string&)> ShowMessage;
  // How ClearParam waits; tests shorten it.
  std::function<void(std::chrono::milliseconds)> Sleep;

  NameValueList LParam;  // query parameters of the next request, signed
  NameValueList LPost;   // body fields of the next request, not signed

  bridge::TO2Order OOrder;  // the order last fetched by iwxGetOrder
  // When the last iwxGetOrder returned none because the answer holds the order but it cannot be
  // read: why (such an answer is the same at every fetch). Empty otherwise.
  std::string UnreadableOrder;
  std::vector<std::string> Orders;  // order ids of the last iwxGetOrderList
  bridge::TO2PayList Paylist;       // payment requests of the last iwxGetCashRequest

  bool FisBusy() const { return busy_.load(); }
  // How many calls found the platform unreachable since start, and the last of them: a tick that
  // sees the count move tells the status window.
  std::uint64_t FailureCount() const { return failureCount_; }
  const PlatformFailure& LastFailure() const { return lastFailure_; }

  // Waits until no other request holds the client (31 rounds of 100 ms, then ClientBusyError),
  // takes it for this request and empties both lists. Every operation starts with it; iwxPost and
  // iwxUploadImage give the client back.
  void ClearParam();
  void AddParam(std::string_view key, std::string_view value);
  void AddPost(std::string_view key, std::string_view value);

  // The signed URL for operation `func` from LParam (which afterwards holds the encoded values).
  std::string iwxGetUrl(std::string_view func);
  // Posts LPost to the signed URL; the answer text, empty on any failure (logged). Gives the
  // client back in every case.
  std::string iwxPost(std::string_view func);

  std::string iwxGetNewOrder();
  int iwxGetNotify();
  int iwxGetOrderList();
  // Fetches, parses and stores the order; nullptr when any of it fails (logged).
  bridge::TO2Order* iwxGetOrder(std::string_view id, store::LocalStore& store,
                                const catalogue::TMenuList& menu,
                                const catalogue::TZuotList& tables);
  void iwxConfirmNewOrder(std::string_view orderId, int status, std::string_view op,
                          std::string_view table);
  // The platform's answer, empty when the post failed.
  std::string iwxConfirmOrder(const bridge::TO2Order& order, int status, std::string_view msg,
                              std::string_view hint);
  // Fetches the payment requests into Paylist and stores them; how many there are.
  int iwxGetCashRequest(store::LocalStore& store);
  // cash_post_bill: the bill document for a payment request ("1") or none ("-1"); the answer.
  std::string iwxPostBill(std::string_view payId, std::string_view state, std::string_view data);
  // cash_post_cash: a payment settled at the front desk; the answer.
  std::string iwxPostCash(std::string_view payId, std::string_view deskId);
  // do_upload_pic: one dish picture as the multipart part "file" named <gdsid>.jpg. True in every
  // case once sent; a file that cannot be read throws before anything is sent.
  bool iwxUploadImage(std::string_view gdsid, const std::filesystem::path& imageFile);

 private:
  void Debug(std::string_view text) const;
  void LogFailure(std::string_view func, std::string_view error) const;
  // A transfer that failed: logged and kept for the status window.
  void Unanswered(std::string_view func, const HttpResult& posted);

  const store::ShopLog& log_;
  platform::Clock clock_;
  std::atomic<bool> busy_{false};
  std::uint64_t failureCount_ = 0;
  PlatformFailure lastFailure_;
};

// "yyyyMMddhhnnss".
std::string PlatformTimestamp(const platform::LocalTime& t);

}  // namespace orvanta::shoplink::client
