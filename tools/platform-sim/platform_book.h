#pragma once
// What the simulated platform keeps: the online orders waiting for the restaurant, the guests'
// bill and payment requests, and everything the restaurant sent back.
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace platform_sim {

class PlatformBook {
 public:
  // An order as the platform hands it out (it needs an "id"); listed until the restaurant
  // confirms it as handed over (state 2). Adding an id again replaces the document and lists
  // it again, as a platform that delivers an order twice.
  void AddOrder(const nlohmann::json& order);
  // A payment request ("id", "state": 0 bill wanted, 2 or 3 paid, ...); listed until answered
  // with a bill (state 0) or confirmed as settled (otherwise).
  void AddPayment(const nlohmann::json& payment);
  // Each accepts one object or an array of them; throws std::invalid_argument for anything else.
  void AddOrders(const nlohmann::json& orders);
  void AddPayments(const nlohmann::json& payments);
  // A new order that waits for the restaurant's decision (it needs an "id"): listed by
  // do_get_new, fetched with do_get_order, announced once by msg_notify, until do_confirm_new
  // accepts or refuses it. Adding an id again replaces it and lists it again. One object or an
  // array; throws std::invalid_argument for anything else.
  void AddNewOrders(const nlohmann::json& orders);

  nlohmann::json OrderList() const;                   // do_get_list
  nlohmann::json NewOrderList() const;                // do_get_new
  nlohmann::json Order(const std::string& id) const;  // do_get_order
  nlohmann::json CashRequests() const;                // cash_get_request
  // msg_notify: one notice for each new order not announced before.
  nlohmann::json Notices();
  // do_confirm_new: state "1" accepts, "-1" refuses, with the table and the operator; the answer
  // (status 0 and why for an unknown order, one decided already or another state).
  nlohmann::json DecideNewOrder(const std::string& id, const std::string& state,
                                const std::string& table, const std::string& op);
  void RecordConfirm(const std::string& word, const std::string& id, const std::string& state,
                     const std::string& info, const std::string& hint);
  void RecordBill(const std::string& id, const std::string& state, const std::string& data);
  void RecordCash(const std::string& id, const std::string& deskId);
  void RecordRefused(const std::string& word, const std::string& why);

  // Everything received: {"confirms":[...], "bills":[...], "cash":[...], "refused":[...],
  // "decisions":[{"id","state","table","op"}], "pendingOrders":[ids], "pendingNewOrders":[ids],
  // "pendingPayments":[ids]}.
  nlohmann::json Records() const;

 private:
  struct OrderEntry {
    std::string id;
    nlohmann::json document;
    bool handedOver = false;
  };
  struct NewOrderEntry {
    std::string id;
    nlohmann::json document;
    bool decided = false;
    bool announced = false;
  };
  struct PaymentEntry {
    std::string id;
    nlohmann::json document;
    bool answered = false;
  };
  OrderEntry* FindOrder(const std::string& id);
  PaymentEntry* FindPayment(const std::string& id);

  mutable std::mutex mutex_;
  std::vector<OrderEntry> orders_;
  std::vector<NewOrderEntry> newOrders_;
  std::vector<PaymentEntry> payments_;
  nlohmann::json decisions_ = nlohmann::json::array();
  nlohmann::json confirms_ = nlohmann::json::array();
  nlohmann::json bills_ = nlohmann::json::array();
  nlohmann::json cash_ = nlohmann::json::array();
  nlohmann::json refused_ = nlohmann::json::array();
};

// The text of a member that may be a string or a number; empty otherwise.
std::string IdText(const nlohmann::json& object, const char* key);

}  // namespace platform_sim
