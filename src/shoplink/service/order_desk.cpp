/*
 * Wraps the platform client's three order calls for the order manager and turns each answer or
 * failure into a result or a Chinese error text. Each call first records the client's failure
 * count. TransferFailure then tells whether this call added a failure and, if so, gives the
 * client's brief or its fitted error text. An empty answer from the client counts as no answer.
 */
#include "shoplink/service/order_desk.h"

#include "shoplink/bridge/platform_json.h"
#include "shoplink/service/screen_text.h"

namespace orvanta::shoplink::service {

OrderDesk::OrderDesk(client::TWXClient& client, store::LocalStore& store,
                     const catalogue::TMenuList& menu, const catalogue::TZuotList& tables)
    : client_(client), store_(store), menu_(menu), tables_(tables) {}

std::string OrderDesk::TransferFailure(std::uint64_t before) const {
  // An unchanged count means the empty answer came without a recorded transfer failure, so the
  // caller falls back to its own text.
  if (client_.FailureCount() == before) return {};
  const client::PlatformFailure& failure = client_.LastFailure();
  return failure.brief.empty() ? ScreenText(failure.error) : failure.brief;
}

// Nothing is caught here, so a client exception such as ClientBusyError reaches the caller.
NewOrdersFetch OrderDesk::FetchNewOrders() {
  const std::uint64_t before = client_.FailureCount();
  const std::string answer = client_.iwxGetNewOrder();
  NewOrdersFetch fetch;
  if (answer.empty()) {
    const std::string why = TransferFailure(before);
    fetch.error = kNewOrdersFailed + (why.empty() ? std::string("平台没有应答") : why);
    return fetch;
  }
  fetch.list = ReadNewOrderList(answer);
  return fetch;
}

platform::Loaded<bridge::TO2Order> OrderDesk::FetchOrder(const std::string& id) {
  const std::uint64_t before = client_.FailureCount();
  bridge::TO2Order* fetched = nullptr;
  try {
    fetched = client_.iwxGetOrder(id, store_, menu_, tables_);
  } catch (const std::exception& e) {
    return platform::Loaded<bridge::TO2Order>::Failed(kFetchFailed + ScreenText(e.what()));
  }
  // A null order with an unreadable-order text set means the order came but could not be read, and
  // that reason wins over any transfer failure.
  if (fetched == nullptr) {
    if (!client_.UnreadableOrder().empty()) {
      return platform::Loaded<bridge::TO2Order>::Failed(kUnreadableOrder +
                                                        ScreenText(client_.UnreadableOrder()));
    }
    const std::string why = TransferFailure(before);
    return platform::Loaded<bridge::TO2Order>::Failed(
        kFetchFailed + (why.empty() ? std::string("平台的应答中没有这笔订单") : why));
  }
  // The order is moved out of the object the client returned and into the result.
  return std::move(*fetched);
}

platform::Loaded<> OrderDesk::ConfirmNewOrder(const std::string& id, int state,
                                              const std::string& op, const std::string& table) {
  const std::uint64_t before = client_.FailureCount();
  std::string answer;
  try {
    answer = client_.iwxConfirmNewOrder(id, state, op, table);
  } catch (const std::exception& e) {
    return platform::Loaded<>::Failed(kConfirmFailed + ScreenText(e.what()));
  }
  if (answer.empty()) {
    const std::string why = TransferFailure(before);
    return platform::Loaded<>::Failed(kConfirmFailed +
                                      (why.empty() ? std::string("平台没有应答") : why));
  }
  // The platform refuses with a status other than 1 (one it cannot read counts as 0, as the client
  // reads it) and says why in "info"; an answer without a status, or not JSON, counts as taken.
  nlohmann::json parsed;
  try {
    parsed = bridge::ParseAnswer(answer);
  } catch (const bridge::PlatformDataError&) {
    return platform::Loaded<>::Ok();
  }
  if (!parsed.is_object() || !parsed.contains("status")) return platform::Loaded<>::Ok();
  // status starts at 0, so an unreadable status falls through as a refusal: only a status of
  // exactly 1 is taken.
  int status = 0;
  try {
    status = bridge::IntMember(parsed, "status", "confirmation answer");
  } catch (const bridge::PlatformDataError&) {
  }
  if (status == 1) return platform::Loaded<>::Ok();
  // An "info" that is missing or not text leaves info empty, and "平台拒绝" is shown instead.
  std::string info;
  try {
    info = ScreenText(bridge::OptionalTextMember(parsed, "info", "confirmation answer"));
  } catch (const bridge::PlatformDataError&) {
  }
  return platform::Loaded<>::Failed(kConfirmFailed +
                                    (info.empty() ? std::string("平台拒绝") : info));
}

}  // namespace orvanta::shoplink::service
