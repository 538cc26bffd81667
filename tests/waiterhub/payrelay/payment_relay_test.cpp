// The payment relay client against a real HTTP server on loopback: the paths and their encodings,
// the goods text, the replies it reads, and every way the relay can fail.
#include "waiterhub/payrelay/http_payment_relay.h"

#include <gtest/gtest.h>

#include <chrono>

#include "support/gbk.h"
#include "waiterhub/payrelay/relay_server.h"

namespace orvanta::waiterhub::testing {
namespace {

using orvanta::testing::G;
using payrelay::HttpPaymentRelay;
using payrelay::QrOrder;
using payrelay::RelayLimits;
using payrelay::ShopAccounts;
using payrelay::Wallet;

// The keys hold '+', '/', a blank and '&', so the query checks can see that each one is escaped.
const ShopAccounts kAccounts{"ALI01", "ali+key/1", "WX01", "WXAPP9", "wx key&2"};

QrOrder Order() {
  QrOrder order;
  order.pushId = "P1";
  order.tableName = G("大厅12");
  order.consumptionId = "X0001";
  order.amount = "12.5";
  // 23:04:05 is late enough that the 0.1-day offer ends on the next day.
  order.now = {2024, 1, 2, 23, 4, 5};
  return order;
}

// Bounds far above what a loopback request takes, also on a busy machine.
RelayLimits TestLimits() {
  RelayLimits limits;
  limits.connect = std::chrono::milliseconds(3000);
  limits.total = std::chrono::milliseconds(5000);
  // A reply of 100000 bytes is far over this bound and must fail as "longer than".
  limits.maxReplyBytes = 4096;
  return limits;
}

// A short whole-request bound, for the relay that answers too slowly.
RelayLimits SlowLimits() {
  RelayLimits limits = TestLimits();
  // 300 ms is well under the 1500 ms delay of the slow case, while connecting keeps its long
  // bound.
  limits.total = std::chrono::milliseconds(300);
  return limits;
}

class PaymentRelayTest : public ::testing::Test {
 protected:
  RelayServer server_;
  // The base URL ends in a slash, yet request paths still start with a single "/ipadpay". The
  // failure tests use the base without the slash.
  HttpPaymentRelay relay_{server_.BaseUrl() + "/", kAccounts, TestLimits()};
};

TEST_F(PaymentRelayTest, AlipayQrCode) {
  server_.AnswerJson(R"({"GoodID":"G100","URL":"https://qr.example/a?b=1","other":3})");
  // The outer result fails only when the relay call fails. Value() is an optional that is empty
  // when the reply has no GoodID.
  const auto code = relay_.RequestQrCode(Wallet::AliPay, Order());
  ASSERT_TRUE(code) << code.Reason();
  ASSERT_TRUE(code.Value().has_value());
  EXPECT_EQ(code.Value()->goodId, "G100");
  EXPECT_EQ(code.Value()->url, "https://qr.example/a?b=1");

  const std::vector<httplib::Request> requests = server_.Requests();
  ASSERT_EQ(requests.size(), 1u);
  const httplib::Request& request = requests.front();
  EXPECT_EQ(request.method, "GET");
  EXPECT_EQ(request.get_header_value("Content-Type"),
            "application/x-www-form-urlencoded;charset=utf-8");
  // The order of the query and the encoding of each value: UTF-8, percent-encoded.
  EXPECT_EQ(request.target.substr(0, request.target.find("&goodinfo=")),
            "/ipadpay/getaliewm.do?pushid=P1&shopid=ALI01&shopkey=ali%2Bkey%2F1"
            "&deskname=%E5%A4%A7%E5%8E%8512&xiaofid=X0001");
  // The goods: the offer runs from now for 0.1 day, here into the next day.
  EXPECT_EQ(request.get_param_value("goodinfo"),
            R"({"id": "", "name": "您的账单", "price": "12.5", )"
            R"("expiry_date": "2024-01-02 23:04:05|2024-01-03 01:28:05", )"
            R"("desc": "您一共消费了12.5元",})");
}

TEST_F(PaymentRelayTest, WeChatQrCode) {
  server_.AnswerJson(R"({"GoodID":"W7","URL":"weixin://wxpay/1"})");
  const auto code = relay_.RequestQrCode(Wallet::WeiXin, Order());
  ASSERT_TRUE(code) << code.Reason();
  EXPECT_EQ(code.Value()->goodId, "W7");
  const std::string target = server_.Requests().at(0).target;
  // The WeChat path adds appid after pushid. The blank and '&' in the key become %20 and %26.
  EXPECT_EQ(target.substr(0, target.find("&deskname=")),
            "/ipadpay/getwxewm.do?pushid=P1&appid=WXAPP9&shopid=WX01&shopkey=wx%20key%262");
  // The server decodes the value back to the exact key.
  EXPECT_EQ(server_.Requests().at(0).get_param_value("shopkey"), "wx key&2");
}

TEST_F(PaymentRelayTest, DeviceValuesCannotAddQueryFields) {
  server_.AnswerJson(R"({"GoodID":"G1"})");
  QrOrder order = Order();
  order.pushId = "P1&shopkey=stolen";
  order.consumptionId = "X1#frag";
  ASSERT_TRUE(relay_.RequestQrCode(Wallet::AliPay, order));
  const httplib::Request request = server_.Requests().at(0);
  // '&' and '#' in device values are percent-encoded, so the server sees one pushid, the whole
  // xiaofid and the shop's own shopkey.
  EXPECT_EQ(request.get_param_value("pushid"), "P1&shopkey=stolen");
  EXPECT_EQ(request.get_param_value("shopkey"), "ali+key/1");
  EXPECT_EQ(request.get_param_value("xiaofid"), "X1#frag");
}

TEST_F(PaymentRelayTest, ReplyWithoutGoodIdGivesNoCode) {
  // A reply with GoodID absent, empty or null is a successful call without a code, not a failure.
  for (const char* body : {R"({"URL":"x"})", R"({"GoodID":"","URL":"x"})", R"({"GoodID":null})"}) {
    server_.AnswerJson(body);
    const auto code = relay_.RequestQrCode(Wallet::AliPay, Order());
    ASSERT_TRUE(code) << body << ": " << code.Reason();
    EXPECT_FALSE(code.Value().has_value()) << body;
  }
}

TEST_F(PaymentRelayTest, PaymentStates) {
  server_.AnswerByPath({{"/ipadpay/alipayfinish.do", R"({"res":"success","alibuyer":"张**"})"},
                        {"/ipadpay/wxpayfinish.do", R"({"res":"notpay","wxbuyer":"x"})"}});
  // The good id "G 1/2" is sent as G%201%2F2. "success" reads as paid with the buyer from
  // alibuyer.
  const auto ali = relay_.CheckPayment(Wallet::AliPay, "G 1/2");
  ASSERT_TRUE(ali) << ali.Reason();
  EXPECT_TRUE(ali.Value().paid);
  EXPECT_EQ(ali.Value().buyer, G("张**"));
  const auto wx = relay_.CheckPayment(Wallet::WeiXin, "W7");
  ASSERT_TRUE(wx) << wx.Reason();
  EXPECT_FALSE(wx.Value().paid);
  // The reply says "notpay" and the buyer stays empty, although wxbuyer holds "x".
  EXPECT_EQ(wx.Value().buyer, "");
  EXPECT_EQ(server_.Requests().at(0).target, "/ipadpay/alipayfinish.do?goodid=G%201%2F2");
  EXPECT_EQ(server_.Requests().at(1).target, "/ipadpay/wxpayfinish.do?goodid=W7");
}

struct FailureCase {
  const char* name;
  int status;
  std::string body;
  int delayMs;
  // This is matched as a substring, so "imeout" accepts either capitalisation of "timeout".
  std::string reason;  // part of the failure reason
};

class RelayFailureTest : public PaymentRelayTest,
                         public ::testing::WithParamInterface<FailureCase> {};

TEST_P(RelayFailureTest, FailsWithAReasonThatHidesTheKey) {
  const FailureCase& c = GetParam();
  // The handler runs on the server's thread, so it captures the case by value.
  server_.Answer([c](const httplib::Request&, httplib::Response& response) {
    if (c.delayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(c.delayMs));
    response.status = c.status;
    response.set_content(c.body, "application/json");
  });
  // Only the delayed case gets the short whole-request bound. All others must fail for their
  // reply, not for time.
  HttpPaymentRelay relay(server_.BaseUrl(), kAccounts, c.delayMs > 0 ? SlowLimits() : TestLimits());
  const auto code = relay.RequestQrCode(Wallet::AliPay, Order());
  ASSERT_FALSE(code);
  EXPECT_NE(code.Reason().find(c.reason), std::string::npos) << code.Reason();
  // Each failure reason shows the request target with the shop key replaced by ***. Neither the
  // encoded nor the raw key may appear.
  EXPECT_NE(code.Reason().find("/ipadpay/getaliewm.do?pushid=P1&shopid=ALI01&shopkey=***"),
            std::string::npos)
      << code.Reason();
  EXPECT_EQ(code.Reason().find("ali%2Bkey"), std::string::npos);
  EXPECT_EQ(code.Reason().find("ali+key"), std::string::npos);

  // The payment check against the same answers also fails, and its reason names its own path and
  // good id.
  const auto state = relay.CheckPayment(Wallet::WeiXin, "W7");
  ASSERT_FALSE(state);
  EXPECT_NE(state.Reason().find("/ipadpay/wxpayfinish.do?goodid=W7"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Replies, RelayFailureTest,
    ::testing::Values(FailureCase{"BadJson", 200, "{GoodID:", 0, "not JSON"},
                      FailureCase{"Empty", 200, "", 0, "empty reply"},
                      FailureCase{"NotAnObject", 200, R"(["GoodID"])", 0, "not a JSON object"},
                      FailureCase{"ServerError", 500, R"({"GoodID":"G1"})", 0, "HTTP 500"},
                      FailureCase{"Huge", 200, std::string(100000, ' ') + "{}", 0, "longer than"},
                      FailureCase{"SlowerThanTheBound", 200, R"({"GoodID":"G1"})", 1500, "imeout"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RelayTime, TheOfferEndsATenthOfADayLaterAcrossMonthsAndYears) {
  struct Case {
    platform::LocalTime now;
    const char* until;
  };
  const Case cases[] = {{{2024, 12, 31, 23, 0, 0}, "2025-01-01 01:24:00"},
                        {{2024, 2, 28, 22, 59, 59}, "2024-02-29 01:23:59"},
                        {{2023, 2, 28, 22, 0, 0}, "2023-03-01 00:24:00"},
                        {{2024, 6, 1, 8, 5, 9}, "2024-06-01 10:29:09"}};
  for (const Case& c : cases) {
    // 8640 seconds is a tenth of a day. The cases cross a year end, reach the 2024 leap day, skip
    // to March 1 in 2023, and stay within one day.
    EXPECT_EQ(payrelay::RelayTime(payrelay::AddSeconds(c.now, 8640)), c.until);
  }
}

TEST(PaymentRelayUnreachable, FailsWithTheReason) {
  // Nothing listens on the port, so both calls fail to connect, and the reason still hides the
  // key.
  HttpPaymentRelay relay(UnreachableUrl(), kAccounts, TestLimits());
  const auto code = relay.RequestQrCode(Wallet::WeiXin, Order());
  ASSERT_FALSE(code);
  EXPECT_NE(code.Reason().find("shopkey=***"), std::string::npos) << code.Reason();
  EXPECT_EQ(code.Reason().find("wx%20key"), std::string::npos);
  EXPECT_FALSE(relay.CheckPayment(Wallet::AliPay, "G1"));
}

}  // namespace
}  // namespace orvanta::waiterhub::testing
