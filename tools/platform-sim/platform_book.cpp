#include "platform_book.h"

#include <stdexcept>

namespace platform_sim {

std::string IdText(const nlohmann::json& object, const char* key) {
  if (!object.is_object()) return {};
  auto found = object.find(key);
  if (found == object.end()) return {};
  if (found->is_string()) return found->get<std::string>();
  if (found->is_number_integer()) return std::to_string(found->get<long long>());
  return {};
}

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
  if (payments.is_object() && payments.contains("pyr")) return AddPayments(payments["pyr"]);
  if (payments.is_array()) {
    for (const auto& payment : payments) AddPayment(payment);
  } else {
    AddPayment(payments);
  }
}

nlohmann::json PlatformBook::OrderList() const {
  std::lock_guard lock(mutex_);
  nlohmann::json list = nlohmann::json::array();
  for (const auto& order : orders_) {
    if (!order.handedOver) list.push_back({{"id", order.id}});
  }
  return {{"status", 1}, {"list", list}};
}

nlohmann::json PlatformBook::Order(const std::string& id) const {
  std::lock_guard lock(mutex_);
  for (const auto& order : orders_) {
    if (order.id == id) return order.document;
  }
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

nlohmann::json PlatformBook::Notices() const {
  return {{"status", 1}, {"list", nlohmann::json::array()}};
}

void PlatformBook::RecordConfirm(const std::string& word, const std::string& id,
                                 const std::string& state, const std::string& info,
                                 const std::string& hint) {
  std::lock_guard lock(mutex_);
  confirms_.push_back(
      {{"word", word}, {"id", id}, {"state", state}, {"info", info}, {"hint", hint}});
  if (word == "do_confirm" && state == "2") {
    if (OrderEntry* order = FindOrder(id)) order->handedOver = true;
  }
}

void PlatformBook::RecordBill(const std::string& id, const std::string& state,
                              const std::string& data) {
  std::lock_guard lock(mutex_);
  bills_.push_back({{"id", id}, {"state", state}, {"data", data}});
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

nlohmann::json PlatformBook::Records() const {
  std::lock_guard lock(mutex_);
  nlohmann::json pendingOrders = nlohmann::json::array();
  for (const auto& order : orders_) {
    if (!order.handedOver) pendingOrders.push_back(order.id);
  }
  nlohmann::json pendingPayments = nlohmann::json::array();
  for (const auto& payment : payments_) {
    if (!payment.answered) pendingPayments.push_back(payment.id);
  }
  return {{"confirms", confirms_},
          {"bills", bills_},
          {"cash", cash_},
          {"refused", refused_},
          {"pendingOrders", pendingOrders},
          {"pendingPayments", pendingPayments}};
}

}  // namespace platform_sim
