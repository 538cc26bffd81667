/*
 * Serves the simulated payment relay over httplib. The constructor registers every route once, and
 * Start binds the listener and records the port that QR addresses name. The issue routes check the
 * configured shop accounts and add a PayBook record. The finish routes say whether a record is
 * paid, and the QR page and /admin/pay mark it paid. Issue and finish handlers first consult the
 * FaultPlan that /admin/fault sets, and the book and the plan each lock themselves.
 */
#include "pay_relay.h"

#include <httplib.h>

#include <chrono>
#include <iostream>
#include <stdexcept>

#include "listener.h"

namespace platform_sim {
namespace {

constexpr std::size_t kMaxField = std::size_t{8} * 1024;  // a goods text is a few hundred bytes

// Every query value passes through here: a missing one is empty, and one longer than 8192 bytes is
// cut rather than refused.
std::string Param(const httplib::Request& req, const char* name) {
  std::string value = req.get_param_value(name);
  if (value.size() > kMaxField) value.resize(kMaxField);
  return value;
}

// Compares without stopping at the first difference.
bool SameKey(const std::string& a, const std::string& b) {
  // Different lengths return at once. For equal lengths every byte is ORed into diff, so the loop
  // runs the full length wherever the first difference lies.
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  for (std::size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

bool Matches(const std::string& configured, const std::string& sent, bool secret = false) {
  // An empty configured value accepts anything, so with no accounts configured every request is
  // accepted.
  if (configured.empty()) return true;
  return secret ? SameKey(configured, sent) : configured == sent;
}

std::string Html(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '&':
        out += "&amp;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// Invalid UTF-8, such as a goods text cut mid-character at kMaxField, is replaced instead of
// making dump throw.
void Json(httplib::Response& res, const nlohmann::json& doc) {
  res.set_content(doc.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace),
                  "application/json;charset=utf-8");
}

}  // namespace

PayRelay::PayRelay(RelayOptions options)
    : options_(std::move(options)), server_(std::make_unique<httplib::Server>()) {
  Route();
}

// StopListening does nothing when the listener never started, so destroying an unstarted relay is
// fine.
PayRelay::~PayRelay() { Stop(); }

int PayRelay::Start() {
  // Request bodies are capped at 64 KiB. port_ feeds the QR addresses, so with port 0 they name
  // the port actually bound.
  port_ = StartListening(*server_, options_.host, options_.port, std::size_t{64} * 1024, thread_);
  return port_;
}

void PayRelay::Stop() { StopListening(*server_, thread_); }

void PayRelay::Route() {
  // issue builds one handler per kind, and the kind is captured by value so the two routes differ
  // only in it.
  auto issue = [this](PayKind kind) {
    return [this, kind](const httplib::Request& req, httplib::Response& res) {
      if (options_.verbose) {
        std::cout << "pay-relay: " << (kind == PayKind::kAlipay ? "getaliewm" : "getwxewm")
                  << std::endl;
      }
      // Issue and finish routes draw from one plan, so a count of 2 is spent by the next two such
      // requests on whichever route. The fault comes before the account check.
      if (PlayFault(faults_.Next(), res)) return;
      const bool ali = kind == PayKind::kAlipay;
      const std::string shopId = Param(req, "shopid");
      // WeChat also checks the appid. Keys are compared with SameKey and ids with plain equality.
      const bool accepted = ali ? Matches(options_.aliShopId, shopId) &&
                                      Matches(options_.aliShopKey, Param(req, "shopkey"), true)
                                : Matches(options_.wxShopId, shopId) &&
                                      Matches(options_.wxAppId, Param(req, "appid")) &&
                                      Matches(options_.wxShopKey, Param(req, "shopkey"), true);
      if (!accepted) {
        Json(res, {{"res", "fail"}, {"msg", "商户验证失败"}});
        return;
      }
      Goods request;
      request.pushId = Param(req, "pushid");
      request.shopId = shopId;
      request.appId = Param(req, "appid");
      request.deskName = Param(req, "deskname");
      request.consumptionId = Param(req, "xiaofid");
      request.goodsText = Param(req, "goodinfo");
      const std::string base =
          "http://" + options_.host + ":" + std::to_string(port_) + "/ipadpay/qr/";
      const Goods goods = book_.Issue(kind, request, base);
      Json(res, {{"res", "success"}, {"GoodID", goods.id}, {"URL", goods.url}});
    };
  };
  server_->Get("/ipadpay/getaliewm.do", issue(PayKind::kAlipay));
  server_->Get("/ipadpay/getwxewm.do", issue(PayKind::kWeChat));

  auto finish = [this](PayKind kind) {
    return [this, kind](const httplib::Request& req, httplib::Response& res) {
      const bool ali = kind == PayKind::kAlipay;
      if (options_.verbose) {
        std::cout << "pay-relay: " << (ali ? "alipayfinish" : "wxpayfinish") << std::endl;
      }
      if (PlayFault(faults_.Next(), res)) return;
      // Check counts the lookup even when the kind then differs, and an Alipay id asked on the
      // WeChat route is answered as unknown.
      const std::optional<Goods> goods = book_.Check(Param(req, "goodid"));
      const char* buyerKey = ali ? "alibuyer" : "wxbuyer";
      if (!goods || goods->kind != kind) {
        Json(res, {{"res", "fail"}, {"msg", "没有这笔支付"}, {buyerKey, ""}});
        return;
      }
      // An unpaid record answers "wait" with an empty buyer.
      Json(res, {{"res", goods->paid ? "success" : "wait"}, {buyerKey, goods->buyer}});
    };
  };
  server_->Get("/ipadpay/alipayfinish.do", finish(PayKind::kAlipay));
  server_->Get("/ipadpay/wxpayfinish.do", finish(PayKind::kWeChat));

  // The pattern admits only uppercase letters and digits, which covers every issued id.
  server_->Get(R"(/ipadpay/qr/([A-Z0-9]+))", [this](const httplib::Request& req,
                                                    httplib::Response& res) {
    const std::optional<Goods> goods = book_.Find(req.matches[1]);
    if (!goods) {
      res.status = 404;
      res.set_content("no such payment", "text/plain");
      return;
    }
    // The buyer, desk name and amount are escaped because they come from requests. The form posts
    // the id back to /admin/pay with the buyer defaulting to guest.
    const std::string state = goods->paid ? "已支付：" + Html(goods->buyer) : "待支付";
    res.set_content(
        "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" +
            std::string(goods->kind == PayKind::kAlipay ? "支付宝" : "微信支付") +
            "</title></head><body><h1>" + Html(goods->deskName) + " " + Html(goods->amount) +
            "元</h1><p>" + state + "</p><form method=\"post\" action=\"/admin/pay\">" +
            "<input type=\"hidden\" name=\"goodid\" value=\"" + Html(goods->id) +
            "\"><input name=\"buyer\" value=\"guest\"><button>支付</button></form></body></html>",
        "text/html;charset=utf-8");
  });

  server_->Post("/admin/pay", [this](const httplib::Request& req, httplib::Response& res) {
    std::string id, buyer;
    // A form post (the QR page's button) or a JSON document (curl -d '{...}' says it is a form).
    const std::size_t start = req.body.find_first_not_of(" \t\r\n");
    if (start == std::string::npos || req.body[start] != '{') {
      id = Param(req, "goodid");
      buyer = Param(req, "buyer");
    } else {
      try {
        const nlohmann::json doc = nlohmann::json::parse(req.body);
        id = doc.value("goodid", "");
        buyer = doc.value("buyer", "");
      } catch (const std::exception& e) {
        res.status = 400;
        res.set_content(std::string("refused: ") + e.what(), "text/plain");
        return;
      }
    }
    // The 64-byte cut may split a UTF-8 character, which the replace handler of later JSON replies
    // absorbs.
    if (buyer.size() > 64) buyer.resize(64);
    // Marking an id that is already paid succeeds again and overwrites the buyer.
    if (!book_.MarkPaid(id, buyer)) {
      res.status = 404;
      res.set_content("{\"status\":0,\"info\":\"no such payment\"}", "application/json");
      return;
    }
    if (options_.verbose) std::cout << "pay-relay: " << id << " paid" << std::endl;
    res.set_content("{\"status\":1}", "application/json");
  });
  server_->Post("/admin/fault", [this](const httplib::Request& req, httplib::Response& res) {
    try {
      // A non-JSON body throws before the plan changes, so the old plan stays and the reply is
      // 400.
      faults_.SetFromJson(req.body);
      res.set_content("{\"status\":1}", "application/json");
    } catch (const std::exception& e) {
      res.status = 400;
      res.set_content(std::string("refused: ") + e.what(), "text/plain");
    }
  });
  server_->Get("/admin/goods", [this](const httplib::Request&, httplib::Response& res) {
    res.set_content(book_.Records().dump(2, ' ', false, nlohmann::json::error_handler_t::replace),
                    "application/json;charset=utf-8");
  });
}

}  // namespace platform_sim
