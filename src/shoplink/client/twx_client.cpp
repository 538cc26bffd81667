/*
 * Implements the platform client. Each operation takes the client with ClearParam and fills signed
 * query parameters (LParam) and unsigned body fields (LPost). iwxPost or the picture upload then
 * builds a signed URL in iwxGetUrl, posts, and gives the client back when the post ends. A mutex
 * and condition variable guard the busy flag, the waiting count and the settable access, limits
 * and hooks; the request state is touched only by whichever caller holds the client. Answers are
 * parsed as JSON objects where fields are needed, transfer failures are logged, counted and kept,
 * and the platform's refusal text goes to the show hook.
 */
#include "shoplink/client/twx_client.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>
#include <utility>

#include "shoplink/bridge/intake.h"
#include "shoplink/bridge/platform_json.h"
#include "shoplink/client/request_signing.h"
#include "shoplink/store/capped_log.h"

namespace orvanta::shoplink::client {
namespace {

constexpr char kFormType[] = "application/x-www-form-urlencoded;charset=utf-8";
// Debug copies of answers are cut here: a runaway answer must not fill the log.
constexpr std::size_t kDebugAnswerBytes = 4096;
// A dish picture larger than this is not a picture the platform takes.
constexpr std::uintmax_t kMaxPictureBytes = 16u << 20;

// Each thread gets its own engine, seeded once from random_device, so threads never share engine
// state; draws lie in 0 ... 2147483646.
std::uint32_t DrawNonce() {
  static thread_local std::mt19937 engine{std::random_device{}()};
  return std::uniform_int_distribution<std::uint32_t>{0, 2147483646u}(engine);
}

// The parsed answer, or null when it is empty or not JSON: callers read nothing from it then.
nlohmann::json ObjectOrNull(std::string_view answer) {
  // An empty answer is what iwxPost returns on any failure, so it maps straight to null without a
  // parse attempt.
  if (answer.empty()) return nullptr;
  try {
    nlohmann::json parsed = bridge::ParseAnswer(answer);
    // Arrays and scalars fall through to null as well, so callers can use find and contains
    // without type checks; only PlatformDataError is swallowed here.
    if (parsed.is_object()) return parsed;
  } catch (const bridge::PlatformDataError&) {
  }
  return nullptr;
}

// Runs `action` when the scope ends, however it ends: gives the client back after a post.
template <class Action>
class AtScopeEnd {
 public:
  explicit AtScopeEnd(Action action) : action_(std::move(action)) {}
  // Copying is deleted, so the action runs exactly once, from the one object that owns it.
  ~AtScopeEnd() { action_(); }
  AtScopeEnd(const AtScopeEnd&) = delete;
  AtScopeEnd& operator=(const AtScopeEnd&) = delete;

 private:
  Action action_;
};

}  // namespace

ClientBusyError::ClientBusyError() : std::runtime_error(kBusyMessage) {}

// storeId becomes the shop id sent as msid, and wxDebug switches the request and answer logging.
PlatformAccess AccessOf(const settings::BridgeSettings& settings) {
  return {.apiUrl = settings.apiUrl,
          .key = settings.appKey,
          .shopId = settings.storeId,
          .debugLog = settings.wxDebug};
}

std::string PlatformTimestamp(const platform::LocalTime& t) {
  char text[32];
  // Each field is cut by modulo to its width, so for non-negative fields the text is always 14
  // digits: a month of 3 is written 03, a year of 12345 becomes 2345.
  std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d%02d", t.year % 10000, t.month % 100,
                t.day % 100, t.hour % 100, t.minute % 100, t.second % 100);
  return text;
}

TWXClient::TWXClient(const store::ShopLog& log, platform::Clock clock)
    : log_(log),
      clock_(std::move(clock)),
      nonce_(DrawNonce),
      showMessage_([&log](const std::string& text) { log.Event(store::ForLog(text)); }) {}

// Every setter and getter copies under mutex_, so one thread can read a whole access while another
// replaces it.
void TWXClient::SetAccess(PlatformAccess access) {
  std::lock_guard lock(mutex_);
  access_ = std::move(access);
}

PlatformAccess TWXClient::Access() const {
  std::lock_guard lock(mutex_);
  return access_;
}

void TWXClient::SetLimits(const HttpLimits& limits) {
  std::lock_guard lock(mutex_);
  limits_ = limits;
}

HttpLimits TWXClient::Limits() const {
  std::lock_guard lock(mutex_);
  return limits_;
}

void TWXClient::SetNonce(std::function<std::uint32_t()> nonce) {
  std::lock_guard lock(mutex_);
  nonce_ = std::move(nonce);
}

void TWXClient::SetShowMessage(std::function<void(const std::string&)> show) {
  std::lock_guard lock(mutex_);
  showMessage_ = std::move(show);
}

void TWXClient::SetBusyTimeout(std::chrono::milliseconds timeout) {
  std::lock_guard lock(mutex_);
  busyTimeout_ = timeout;
}

std::chrono::milliseconds TWXClient::BusyTimeout() const {
  std::lock_guard lock(mutex_);
  return busyTimeout_;
}

bool TWXClient::FisBusy() const {
  std::lock_guard lock(mutex_);
  return busy_;
}

int TWXClient::WaitingCallers() const {
  std::lock_guard lock(mutex_);
  return waiting_;
}

void TWXClient::ClearParam() {
  {
    // A unique_lock because wait_for must release the mutex while it sleeps.
    std::unique_lock lock(mutex_);
    ++waiting_;
    // The predicate is rechecked after each wake-up, so of several woken waiters only the first to
    // reacquire the lock sees the client free. False means busyTimeout_ passed with the client
    // still held, after 3100 ms with the default.
    const bool free = idle_.wait_for(lock, busyTimeout_, [this] { return !busy_; });
    --waiting_;
    // waiting_ is already back down and busy_ is untouched, so a refused caller holds nothing.
    if (!free) throw ClientBusyError();
    busy_ = true;
  }
  // Cleared outside the lock: only the holder touches these lists.
  LParam.Clear();
  LPost.Clear();
}

// Sets the flag without waiting, so it never blocks; it counts on the caller already holding the
// client through ClearParam.
void TWXClient::MarkBusy() {
  std::lock_guard lock(mutex_);
  busy_ = true;
}

void TWXClient::GiveBack() {
  {
    std::lock_guard lock(mutex_);
    busy_ = false;
  }
  // Notified after the lock is released, so woken waiters do not at once block on mutex_; all of
  // them wake, and the predicate in ClearParam lets one take the client.
  idle_.notify_all();
}

void TWXClient::AddParam(std::string_view key, std::string_view value) {
  MarkBusy();
  LParam.Set(key, value);
}

void TWXClient::AddPost(std::string_view key, std::string_view value) {
  MarkBusy();
  LPost.Set(key, value);
}

void TWXClient::Debug(std::string_view text) const {
  // Access() takes mutex_, so Debug must not run while mutex_ is held.
  if (Access().debugLog) log_.WriteLog(text);
}

void TWXClient::Show(const std::string& text) const {
  std::function<void(const std::string&)> show;
  {
    std::lock_guard lock(mutex_);
    // The hook is copied and then called outside the lock: a hook that calls back into a setter
    // would otherwise deadlock on the non-recursive mutex.
    show = showMessage_;
  }
  if (show) show(text);
}

void TWXClient::LogFailure(std::string_view func, std::string_view error) const {
  log_.Event(std::string(func) + ", " + store::ForLog(error));
}

void TWXClient::Unanswered(std::string_view func, const HttpResult& posted) {
  LogFailure(func, posted.error);
  // Only transfers that returned a failed result are counted; an exception caught in iwxPost or
  // the upload is logged but leaves the count and lastFailure_ alone.
  ++failureCount_;
  lastFailure_ = {std::string(func), store::ForLog(posted.error), posted.brief};
}

std::string TWXClient::iwxGetUrl(std::string_view func) {
  const PlatformAccess access = Access();
  std::function<std::uint32_t()> nonce;
  {
    std::lock_guard lock(mutex_);
    // Copied under the lock so a SetNonce from another thread cannot replace the function during
    // the call.
    nonce = nonce_;
  }
  // The modulo keeps the value in 0 ... 2147483646 whatever a replaced hook returns: a hook
  // returning 2147483647 sends 0.
  LParam.Set("nonce", std::to_string(nonce() % 2147483647u));
  LParam.Set("timestamp", PlatformTimestamp(clock_()));
  LParam.Set("signtype", "sha1");
  LParam.Set("msid", access.shopId);
  // The signing text comes from the sorted list, whatever order AddParam was called in. msg_sign
  // is set only after signing, so the signature never covers itself.
  LParam.Sort();
  // The key never leaves this line: it is neither logged nor sent.
  const std::string signature = SignatureOf(SigningText(LParam, access.key));
  LParam.Set("msg_sign", signature);
  // The debug line shows the raw, not yet encoded values, each pair written as SigningItem writes
  // it.
  if (access.debugLog) {
    std::string joined;
    for (const auto& [name, value] : LParam.Items()) {
      if (!joined.empty()) joined += '&';
      joined += SigningItem(name, value);
    }
    Debug(joined);
  }
  // Only the values are encoded, in place; the names go into the URL unchanged.
  LParam.TransformValues([](const std::string& value) { return EncodeQueryValue(value); });
  // apiUrl is used as given, so it must already end with the separator that goes before the
  // operation word.
  std::string url = access.apiUrl;
  url.append(func);
  url += '?';
  bool first = true;
  for (const auto& [name, value] : LParam.Items()) {
    if (!first) url += '&';
    first = false;
    url += name + "=" + value;
  }
  Debug(url);
  return url;
}

std::string TWXClient::iwxPost(std::string_view func) {
  // ClearParam has normally taken the client already; marking it again keeps busy_ set for a
  // caller that reached iwxPost without it.
  MarkBusy();
  // The guard gives the client back at every exit, and only after the debug logging below, so
  // LPost is still held while it is read.
  AtScopeEnd giveBack([this] { GiveBack(); });
  Debug(func);
  std::string result;
  try {
    const std::string url = iwxGetUrl(func);
    HttpResult posted = HttpPost(url, kFormType, FormBody(LPost), Limits());
    if (posted.ok) {
      result = std::move(posted.body);
    } else {
      Unanswered(func, posted);
    }
  } catch (const std::exception& e) {
    // Exceptions from signing or the transfer end here: the answer stays empty, so callers see the
    // same empty text as for a failed transfer.
    LogFailure(func, e.what());
  }
  if (Access().debugLog) {
    if (!LPost.Empty()) {
      std::string fields;
      for (const auto& [name, value] : LPost.Items()) {
        // Each value is cut to kDebugAnswerBytes, so a large bill document cannot swamp the log.
        fields += name + "=" + store::ForLog(value, kDebugAnswerBytes) + "\r\n";
      }
      Debug(fields);
    }
    Debug(store::ForLog(result, kDebugAnswerBytes));
  }
  return result;
}

std::string TWXClient::iwxGetNewOrder() {
  // A ClientBusyError from ClearParam reaches the caller here, as in the other operations except
  // iwxGetOrder.
  ClearParam();
  return iwxPost("do_get_new");
}

int TWXClient::iwxGetNotify() {
  // orders_ is emptied even though this operation never fills it, so Orders() is empty after a
  // notify call.
  orders_.clear();
  ClearParam();
  const nlohmann::json answer = ObjectOrNull(iwxPost("msg_notify"));
  // An empty or unreadable answer, or one without an array named list, gives 0; otherwise the
  // count of list entries.
  if (answer.is_null()) return 0;
  auto list = answer.find("list");
  if (list == answer.end() || !list->is_array()) return 0;
  return static_cast<int>(list->size());
}

int TWXClient::iwxGetOrderList() {
  orders_.clear();
  ClearParam();
  const std::string text = iwxPost("do_get_list");
  const nlohmann::json answer = ObjectOrNull(text);
  if (answer.is_null()) return 0;
  auto list = answer.find("list");
  if (list == answer.end() || !list->is_array()) return 0;
  store::CappedLog leftOut(log_, "order list");
  for (const auto& element : *list) {
    std::string id;
    // Non-object elements and ones whose id cannot be read are left with an empty id and skipped
    // below; an unreadable id logs both its error and the left-out line.
    if (element.is_object()) {
      try {
        id = bridge::OptionalTextMember(element, "id", "order list");
      } catch (const bridge::PlatformDataError& e) {
        leftOut.Event(std::string("order list: ") + e.what());
      }
    }
    if (id.empty()) {
      leftOut.Event("order list: an element without an order id is left out");
      continue;
    }
    orders_.push_back(id);
  }
  // The count covers every list element, left-out ones included: a list of 3 with one lacking an
  // id returns 3 while Orders() holds 2.
  return static_cast<int>(list->size());
}

bridge::TO2Order* TWXClient::iwxGetOrder(std::string_view id, store::LocalStore& store,
                                         const catalogue::TMenuList& menu,
                                         const catalogue::TZuotList& tables) {
  // Cleared first so it describes only this call.
  unreadableOrder_.clear();
  try {
    // Inside the try, unlike the other operations: a ClientBusyError here is logged under
    // do_get_order and gives nullptr instead of reaching the caller.
    ClearParam();
    AddParam("id", id);
    const std::string answer = iwxPost("do_get_order");
    if (answer.empty()) return nullptr;
    // Parsed into a local and moved into OOrder only when stored, so a failed fetch leaves the
    // previously returned order intact.
    bridge::TO2Order fetched;
    bridge::OrderIntake taken = bridge::TakeOrder(answer, fetched, store, menu, tables);
    if (!taken.stored) {
      unreadableOrder_ = std::move(taken.unreadable);
      return nullptr;
    }
    OOrder = std::move(fetched);
    // The pointer refers to the client's own OOrder, which the next successful fetch overwrites.
    return &OOrder;
  } catch (const std::exception& e) {
    LogFailure("do_get_order", e.what());
    return nullptr;
  }
}

std::string TWXClient::iwxConfirmNewOrder(std::string_view orderId, int status, std::string_view op,
                                          std::string_view table) {
  ClearParam();
  AddParam("id", orderId);
  AddParam("state", std::to_string(status));
  // bzid is sent empty but still signed, as in iwxConfirmOrder.
  AddParam("bzid", "");
  AddPost("table", table);
  AddPost("op", op);
  std::string text = iwxPost("do_confirm_new");
  const nlohmann::json answer = ObjectOrNull(text);
  // Without a status member nothing is shown; the text is returned either way.
  if (answer.is_null() || !answer.contains("status")) return text;
  int value = 0;
  try {
    value = bridge::IntMember(answer, "status", "confirmation answer");
  } catch (const bridge::PlatformDataError&) {
    // An unreadable status counts as 0, so it is treated as a refusal.
    value = 0;
  }
  // Only 1 counts as success; any other value shows info, and a missing or unreadable info shows
  // an empty text.
  if (value != 1) {
    std::string info;
    try {
      info = bridge::OptionalTextMember(answer, "info", "confirmation answer");
    } catch (const bridge::PlatformDataError&) {
    }
    Show(info);
  }
  return text;
}

std::string TWXClient::iwxConfirmOrder(const bridge::TO2Order& order, int status,
                                       std::string_view msg, std::string_view hint) {
  ClearParam();
  AddParam("id", order.FOrderID);
  AddParam("state", std::to_string(status));
  AddParam("bzid", "");
  AddPost("info", msg);
  AddPost("hint", hint);
  return iwxPost("do_confirm");
}

int TWXClient::iwxGetCashRequest(store::LocalStore& store) {
  // Emptied first so a failed post leaves Paylist empty and returns 0.
  paylist_.Clear();
  ClearParam();
  const std::string answer = iwxPost("cash_get_request");
  if (answer.empty()) return 0;
  bridge::TakePayments(answer, paylist_, store);
  return paylist_.Count();
}

std::string TWXClient::iwxPostBill(std::string_view payId, std::string_view state,
                                   std::string_view data) {
  ClearParam();
  AddParam("id", payId);
  AddParam("state", state);
  AddPost("data", data);
  return iwxPost("cash_post_bill");
}

std::string TWXClient::iwxPostCash(std::string_view payId, std::string_view deskId) {
  ClearParam();
  AddParam("id", payId);
  AddParam("bzid", deskId);
  return iwxPost("cash_post_cash");
}

bool TWXClient::iwxUploadImage(std::string_view gdsid, const std::filesystem::path& imageFile) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(imageFile, ec);
  if (ec) throw std::runtime_error("cannot open " + imageFile.string() + ": " + ec.message());
  // The limit is 16 << 20, that is 16777216 bytes; a file of exactly that size passes.
  if (size > kMaxPictureBytes) throw std::runtime_error("picture too large: " + imageFile.string());
  std::ifstream in(imageFile, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open " + imageFile.string());
  // The file is read before ClearParam, so a file that cannot be read throws without ever taking
  // the client.
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

  ClearParam();
  // The guard is created only after ClearParam succeeds: had it come first, a ClientBusyError
  // would run GiveBack and free the other request's hold.
  AtScopeEnd giveBack([this] { GiveBack(); });
  AddParam("gdsid", gdsid);
  std::string answer;
  try {
    const std::string url = iwxGetUrl("do_upload_pic");
    // The part name is always gdsid plus .jpg, whatever the file's real format.
    HttpResult posted = HttpPostFile(url, "file", std::string(gdsid) + ".jpg", bytes, Limits());
    if (posted.ok) {
      answer = std::move(posted.body);
    } else {
      Unanswered("do_upload_pic", posted);
    }
  } catch (const std::exception& e) {
    LogFailure("do_upload_pic", e.what());
  }
  Debug(store::ForLog(answer, kDebugAnswerBytes));
  const nlohmann::json parsed = ObjectOrNull(answer);
  if (!parsed.is_null() && parsed.contains("status")) {
    // Starts at 1 so an unreadable status shows nothing; only a status of exactly 0 shows the info
    // text, which is empty when info cannot be read.
    int status = 1;
    try {
      status = bridge::IntMember(parsed, "status", "picture answer");
    } catch (const bridge::PlatformDataError&) {
    }
    if (status == 0) {
      try {
        Show(bridge::OptionalTextMember(parsed, "info", "picture answer"));
      } catch (const bridge::PlatformDataError&) {
        Show({});
      }
    }
  }
  return true;
}

}  // namespace orvanta::shoplink::client
