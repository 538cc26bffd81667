/*
 * Keeps the simulated platform's state under one mutex. It holds orders to hand over, new orders
 * awaiting accept or refuse, and payment requests awaiting an answer, plus logs of the
 * restaurant's replies. The Add methods seed or redeliver entries by id, and the list methods show
 * only pending ones. The Record methods log a reply and, when it settles an entry, drop that entry
 * from the lists. Records gathers the logs and pending ids for tests.
 */
#include "platform_book.h"

#include <stdexcept>

namespace platform_sim {

// 42 and "42" both give "42" and so name the same entry. Any other type, a missing key or a
// non-object gives empty, which the Add methods refuse.
std::string IdText(const nlohmann::json& object, const char* key) {
  if (!object.is_object()) return {};
  auto found = object.find(key);
  if (found == object.end()) return {};
  if (found->is_string()) return found->get<std::string>();
  if (found->is_number_integer()) return std::to_string(found->get<long long>());
  return {};
}

// Every caller shown holds mutex_, since these scans take no lock of their own.
PlatformBook::OrderEntry* PlatformBook::FindOrder(const std::string& id) {
  for (auto& order : orders_) {
    if (order.id == id) return &order;
  }
  return nullptr;
}

PlatformBook::PaymentEntry* PlatformBook::FindPayment(const std::string& id) {
  for (auto& payment : payments_) {
    if (payment.id == id) return &payment;
  }
  return nullptr;
}

void PlatformBook::AddOrder(const nlohmann::json& order) {
  const std::string id = IdText(order, "id");
  // The id is checked before locking, so a throw changes nothing for this order. Earlier orders of
  // the same array stay added.
  if (id.empty()) throw std::invalid_argument("an order needs an \"id\"");
  std::lock_guard lock(mutex_);
  if (OrderEntry* known = FindOrder(id)) {
    // The platform delivers it again: listed once more.
    known->document = order;
    known->handedOver = false;
    return;
  }
  orders_.push_back({id, order, false});
}

void PlatformBook::AddPayment(const nlohmann::json& payment) {
  const std::string id = IdText(payment, "id");
  if (id.empty()) throw std::invalid_argument("a payment request needs an \"id\"");
  std::lock_guard lock(mutex_);
  if (PaymentEntry* known = FindPayment(id)) {
    // Redelivery replaces the document and makes the payment pending again even if it was
    // answered.
    known->document = payment;
    known->answered = false;
    return;
  }
  payments_.push_back({id, payment, false});
}

void PlatformBook::AddOrders(const nlohmann::json& orders) {
  if (orders.is_array()) {
    for (const auto& order : orders) AddOrder(order);
  } else {
    AddOrder(orders);
  }
}

void PlatformBook::AddPayments(const nlohmann::json& payments) {
  // A recorded cash_get_request answer {"pyr": [...]} is unwrapped to its list, so it can seed the
  // book directly.
  if (payments.is_object() && payments.contains("pyr")) return AddPayments(payments["pyr"]);
  if (payments.is_array()) {
    for (const auto& payment : payments) AddPayment(payment);
  } else {
    AddPayment(payments);
  }
}

void PlatformBook::AddNewOrders(const nlohmann::json& orders) {
  if (orders.is_array()) {
    // Elements are added one by one, each taking the lock on its own, so nested arrays are
    // flattened.
    for (const auto& order : orders) AddNewOrders(order);
    return;
  }
  const std::string id = IdText(orders, "id");
  if (id.empty()) throw std::invalid_argument("a new order needs an \"id\"");
  std::lock_guard lock(mutex_);
  for (auto& known : newOrders_) {
    if (known.id == id) {
      // A repeated id resets the order to undecided and unannounced, so it is listed and announced
      // again.
      known = {id, orders, false, false};
      return;
    }
  }
  newOrders_.push_back({id, orders, false, false});
}

nlohmann::json PlatformBook::NewOrderList() const {
  std::lock_guard lock(mutex_);
  nlohmann::json list = nlohmann::json::array();
  for (const auto& order : newOrders_) {
    if (order.decided) continue;
    // The list's members as the platform lists them, taken from the order as it is.
    nlohmann::json row = nlohmann::json::object();
    // Only these keys are copied, and missing ones are left out rather than set to null.
    for (const char* key : {"id", "cust", "phone", "type", "addr", "time", "pscount", "memo"}) {
      if (order.document.is_object() && order.document.contains(key)) {
        row[key] = order.document[key];
      }
    }
    list.push_back(row);
  }
  return {{"status", 1}, {"list", list}};
}

nlohmann::json PlatformBook::DecideNewOrder(const std::string& id, const std::string& state,
                                            const std::string& table, const std::string& op) {
  std::lock_guard lock(mutex_);
  for (auto& order : newOrders_) {
    if (order.id != id) continue;
    // An order already decided is refused first. Only the exact states "1" and "-1" decide it, and
    // only a decision is logged.
    if (order.decided) return {{"status", 0}, {"info", "订单已处理"}};
    if (state != "1" && state != "-1") return {{"status", 0}, {"info", "状态错误：" + state}};
    order.decided = true;
    decisions_.push_back({{"id", id}, {"state", state}, {"table", table}, {"op", op}});
    return {{"status", 1}, {"info", ""}};
  }
  return {{"status", 0}, {"info", "订单不存在"}};
}

nlohmann::json PlatformBook::OrderList() const {
  std::lock_guard lock(mutex_);
  nlohmann::json list = nlohmann::json::array();
  for (const auto& order : orders_) {
    if (!order.handedOver) list.push_back({{"id", order.id}});
  }
  return {{"status", 1}, {"list", list}};
}

// Handed-over and decided orders are still found. orders_ is searched first, so for an id in both
// lists its document wins.
nlohmann::json PlatformBook::Order(const std::string& id) const {
  std::lock_guard lock(mutex_);
  for (const auto& order : orders_) {
    if (order.id == id) return order.document;
  }
  for (const auto& order : newOrders_) {
    if (order.id == id) return order.document;
  }
  // An unknown id gets a status 0 document in place of an order.
  return {{"status", 0}, {"info", "订单不存在"}};
}

nlohmann::json PlatformBook::CashRequests() const {
  std::lock_guard lock(mutex_);
  nlohmann::json list = nlohmann::json::array();
  for (const auto& payment : payments_) {
    if (!payment.answered) list.push_back(payment.document);
  }
  return {{"status", 1}, {"info", ""}, {"pyr", list}};
}

// Not const: each undecided new order is announced once. Later calls leave it out until
// AddNewOrders resets it.
nlohmann::json PlatformBook::Notices() {
  std::lock_guard lock(mutex_);
  nlohmann::json list = nlohmann::json::array();
  for (auto& order : newOrders_) {
    if (order.decided || order.announced) continue;
    order.announced = true;
    list.push_back({{"id", order.id}, {"type", "new_order"}});
  }
  return {{"status", 1}, {"list", list}};
}

void PlatformBook::RecordConfirm(const std::string& word, const std::string& id,
                                 const std::string& state, const std::string& info,
                                 const std::string& hint) {
  std::lock_guard lock(mutex_);
  confirms_.push_back(
      {{"word", word}, {"id", id}, {"state", state}, {"info", info}, {"hint", hint}});
  // Every word and state is logged, but only do_confirm with state 2 hands an order over. An
  // unknown id is logged without effect.
  if (word == "do_confirm" && state == "2") {
    if (OrderEntry* order = FindOrder(id)) order->handedOver = true;
  }
}

void PlatformBook::RecordBill(const std::string& id, const std::string& state,
                              const std::string& data) {
  std::lock_guard lock(mutex_);
  bills_.push_back({{"id", id}, {"state", state}, {"data", data}});
  // Bills and cash replies settle the payment with that id. Unknown ids are only logged.
  if (PaymentEntry* payment = FindPayment(id)) payment->answered = true;
}

void PlatformBook::RecordCash(const std::string& id, const std::string& deskId) {
  std::lock_guard lock(mutex_);
  cash_.push_back({{"id", id}, {"bzid", deskId}});
  if (PaymentEntry* payment = FindPayment(id)) payment->answered = true;
}

void PlatformBook::RecordRefused(const std::string& word, const std::string& why) {
  std::lock_guard lock(mutex_);
  refused_.push_back({{"word", word}, {"why", why}});
}

// The logs come back whole, and the pending lists hold ids only, in the order they were added.
nlohmann::json PlatformBook::Records() const {
  std::lock_guard lock(mutex_);
  nlohmann::json pendingOrders = nlohmann::json::array();
  for (const auto& order : orders_) {
    if (!order.handedOver) pendingOrders.push_back(order.id);
  }
  nlohmann::json pendingNewOrders = nlohmann::json::array();
  for (const auto& order : newOrders_) {
    if (!order.decided) pendingNewOrders.push_back(order.id);
  }
  nlohmann::json pendingPayments = nlohmann::json::array();
  for (const auto& payment : payments_) {
    if (!payment.answered) pendingPayments.push_back(payment.id);
  }
  return {{"confirms", confirms_},
          {"bills", bills_},
          {"cash", cash_},
          {"refused", refused_},
          {"decisions", decisions_},
          {"pendingOrders", pendingOrders},
          {"pendingNewOrders", pendingNewOrders},
          {"pendingPayments", pendingPayments}};
}

}  // namespace platform_sim
