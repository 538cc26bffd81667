#pragma once
// The payment relay on a listener of its own (the restaurant's PAYURL, port 8088 normally): plain
// GET requests, UTF-8 JSON replies.
//   /ipadpay/getaliewm.do?pushid&shopid&shopkey&deskname&xiaofid&goodinfo  -> GoodID, URL
//   /ipadpay/getwxewm.do?pushid&appid&shopid&shopkey&deskname&xiaofid&goodinfo -> GoodID, URL
//   /ipadpay/alipayfinish.do?goodid  -> res ("success" when paid, else "wait"), alibuyer
//   /ipadpay/wxpayfinish.do?goodid   -> res, wxbuyer
//   /ipadpay/qr/<goodid>             the QR code's page, with a button that pays it
// and for people and tests:
//   POST /admin/pay     {"goodid": id, "buyer": text} marks it paid (also a form post)
//   POST /admin/fault   as the platform's (fail, slow, garbage, empty)
//   GET  /admin/goods   every goods record
// With shop accounts configured, a request naming other accounts is answered with res "fail"
// and no GoodID. Keys are compared, never shown or kept.
#include <memory>
#include <string>
#include <thread>

#include "fault_plan.h"
#include "pay_book.h"

namespace httplib {
class Server;
}

namespace platform_sim {

struct RelayOptions {
  std::string host = "127.0.0.1";
  int port = 8088;  // 0: any free port
  // The restaurant's shop accounts; empty ones are not checked.
  std::string aliShopId, aliShopKey, wxShopId, wxAppId, wxShopKey;
  bool verbose = false;
};

class PayRelay {
 public:
  explicit PayRelay(RelayOptions options);
  ~PayRelay();
  PayRelay(const PayRelay&) = delete;
  PayRelay& operator=(const PayRelay&) = delete;

  // Binds and serves on a thread of its own; the port. Throws when it cannot bind.
  int Start();
  void Stop();
  int Port() const { return port_; }
  PayBook& Book() { return book_; }
  FaultPlan& Faults() { return faults_; }

 private:
  void Route();

  RelayOptions options_;
  PayBook book_;
  FaultPlan faults_;
  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  int port_ = 0;
};

}  // namespace platform_sim
