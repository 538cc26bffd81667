// prepay and checkpay through the request handler, against a payment relay on loopback.
#include <gtest/gtest.h>

#include "waiterhub/commands/bill_fixture.h"
#include "waiterhub/payrelay/http_payment_relay.h"
#include "waiterhub/payrelay/relay_server.h"
#include "waiterhub/protocol/answer_format.h"

namespace orvanta::waiterhub::testing {

using protocol::DescribeText;

namespace {

// Bounds far above what a loopback request takes, also on a busy machine.
payrelay::RelayLimits TestLimits() {
  // The connect timeout bounds opening the connection, and the total bounds the whole request.
  payrelay::RelayLimits limits;
  limits.connect = std::chrono::milliseconds(3000);
  limits.total = std::chrono::milliseconds(5000);
  return limits;
}

// The two secret strings here are what RelayFailureAnswersTheDeviceAndLogsWhy checks never reach
// the log.
const payrelay::ShopAccounts kAccounts{"ALI01", "alisecret", "WX01", "WXAPP9", "wxsecret"};

class QrPaymentTest : public BillCommandTest {
 protected:
  void SetUp() override {
    // The base fixture is set up first so that client_ exists before the relay is attached. Every
    // test of this class then pays through the loopback server unless it swaps the relay.
    BillCommandTest::SetUp();
    client_->SetPaymentRelay(&relay_);
  }

  // server_ is declared before relay_, so it is constructed first and BaseUrl() is ready when
  // relay_ is initialised. Reordering these members would break that.
  RelayServer server_;
  payrelay::HttpPaymentRelay relay_{server_.BaseUrl(), kAccounts, TestLimits()};
};

const std::string kPrePay = "<a/><t>0012</t><x>X0001</x><pushid>P1</pushid><amount>88.00</amount>";

TEST_F(QrPaymentTest, PrePayAsksForBothCodes) {
  server_.AnswerByPath({{"/ipadpay/getaliewm.do", R"({"GoodID":"A100","URL":"https://ali/qr"})"},
                        {"/ipadpay/getwxewm.do", R"({"GoodID":"W200","URL":"weixin://qr"})"}});
  // prepay is answered at once and writes no T-file. Two requests go out, Alipay's first.
  ASSERT_TRUE(Send(Request(kPda, "prepay", kPrePay)));
  EXPECT_TRUE(client_->TFileLines().empty());
  EXPECT_EQ(Outline(), "AliGoodID=A100; AliURL=https://ali/qr; WXGoodID=W200; WXURL=weixin://qr");
  EXPECT_EQ(client_->LogText(), G("请求在线支付,0012"));

  const std::vector<httplib::Request> requests = server_.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].path, "/ipadpay/getaliewm.do");
  EXPECT_EQ(requests[1].path, "/ipadpay/getwxewm.do");
  // The table's name from the table list, the amount as a number, the gateway's clock.
  EXPECT_EQ(requests[0].get_param_value("deskname"), "大厅12");
  EXPECT_EQ(requests[0].get_param_value("xiaofid"), "X0001");
  EXPECT_EQ(requests[0].get_param_value("pushid"), "P1");
  // The amount 88.00 is sent as "88", and the expiry range is built from the fixture's clock.
  EXPECT_EQ(requests[1].get_param_value("goodinfo"),
            R"({"id": "", "name": "您的账单", "price": "88", )"
            R"("expiry_date": "2024-01-02 03:04:05|2024-01-02 05:28:05", )"
            R"("desc": "您一共消费了88元",})");
}

TEST_F(QrPaymentTest, ControlCharactersOfTheRelayAreLeftOutOfTheAnswer) {
  // JSON may carry any control character escaped; XML 1.0 cannot hold them, not even as "&#1;".
  server_.AnswerByPath(
      {{"/ipadpay/getaliewm.do",
        R"({"GoodID":"A1\u0001\u001f00","URL":"https://ali/\u0000qr\u007fx"})"},
       {"/ipadpay/getwxewm.do", R"({"GoodID":"W200","URL":"weixin://\u0008qr"})"}});
  ASSERT_TRUE(Send(Request(kPda, "prepay", kPrePay)));
  const std::string answer = client_->AnswerText();
  // No character reference of any kind may appear, so the dropped characters were not escaped
  // either.
  EXPECT_EQ(answer.find("&#"), std::string::npos) << answer;
  // Every C0 control except tab, line feed and carriage return must be absent.
  for (char c = 0; c < 0x20; ++c) {
    if (c != '\t' && c != '\n' && c != '\r') {
      EXPECT_EQ(answer.find(c), std::string::npos) << int(c);
    }
  }
  EXPECT_EQ(Outline(),
            "AliGoodID=A100; AliURL=https://ali/qr\x7fx; WXGoodID=W200; WXURL=weixin://qr");
}

// Alipay's reply has no GoodID, so its pair is left out and WeChat's pair stays. 外卖9 is not in the
// table list, so deskname carries the table text as sent.
TEST_F(QrPaymentTest, PrePayForATableOutsideTheListSendsTheTableItself) {
  server_.AnswerByPath({{"/ipadpay/getaliewm.do", R"({"URL":"x"})"},
                        {"/ipadpay/getwxewm.do", R"({"GoodID":"W200","URL":"weixin://qr"})"}});
  ASSERT_TRUE(Send(Request(kPda, "prepay", "<a/><t>外卖9</t><x/><amount>1</amount>")));
  EXPECT_EQ(Outline(), "WXGoodID=W200; WXURL=weixin://qr");
  EXPECT_EQ(server_.Requests().at(0).get_param_value("deskname"), "外卖9");
}

// The WeChat reply is not JSON, so the whole prepay fails even though Alipay answered.
TEST_F(QrPaymentTest, RelayFailureAnswersTheDeviceAndLogsWhy) {
  server_.AnswerByPath({{"/ipadpay/getaliewm.do", R"({"GoodID":"A100","URL":"u"})"},
                        {"/ipadpay/getwxewm.do", "<html>busy</html>"}});
  ASSERT_TRUE(Send(Request(kPda, "prepay", kPrePay)));
  EXPECT_EQ(ErrorDescribe(), DescribeText(G("支付服务无法连接或应答有误，请稍后再试")));
  const std::string log = client_->LogText();
  // rfind(prefix, 0) == 0 checks that the log starts with the prefix. The prefix is the request
  // text, then the reason, then the path with the shop key masked as ***.
  EXPECT_EQ(log.rfind(G("请求在线支付,0012 支付服务无法连接或应答有误，请稍后再试: GET "
                        "/ipadpay/getwxewm.do?pushid=P1&appid=WXAPP9&shopid=WX01&shopkey=***"),
                      0),
            0u)
      << log;
  EXPECT_NE(log.find("not JSON"), std::string::npos) << log;
  EXPECT_EQ(log.find("secret"), std::string::npos) << log;
}

TEST_F(QrPaymentTest, UnreachableRelayAnswersTheDevice) {
  // checkpay through a relay that cannot be reached gives the same device message. The log still
  // names the request, with its good id.
  payrelay::HttpPaymentRelay nowhere(UnreachableUrl(), kAccounts, TestLimits());
  client_->SetPaymentRelay(&nowhere);
  ASSERT_TRUE(Send(Request(kPda, "checkpay", "<a/><t>0012</t><aligoodid>A1</aligoodid>")));
  EXPECT_EQ(ErrorDescribe(), DescribeText(G("支付服务无法连接或应答有误，请稍后再试")));
  EXPECT_NE(client_->LogText().find("alipayfinish.do?goodid=A1"), std::string::npos);
}

TEST_F(QrPaymentTest, PrePayRefusesAnAmountThatIsNoPositiveNumber) {
  // The cases are empty, not a number, zero, negative, text with quotes, and thirteen digits. Each
  // must be refused before anything reaches the relay.
  for (const char* amount : {"", "abc", "0", "-5", "12\", \"x\": \"1", "1234567890123"}) {
    ASSERT_TRUE(Send(
        Request(kPda, "prepay", std::string("<a/><t>0012</t><amount>") + amount + "</amount>")))
        << amount;
    EXPECT_NE(ErrorDescribe().find(G("支付金额不正确")), std::string::npos) << amount;
  }
  EXPECT_TRUE(server_.Requests().empty());
}

TEST_F(QrPaymentTest, WithoutRelayTheDeviceIsTold) {
  // With no relay set, the device gets its own message rather than the connection failure.
  client_->SetPaymentRelay(nullptr);
  ASSERT_TRUE(Send(Request(kPda, "prepay", kPrePay)));
  EXPECT_EQ(ErrorDescribe(), DescribeText(G("没有设置在线支付服务")));
}

struct CheckCase {
  const char* name;
  std::string ids;  // request fields
  std::string ali;  // reply of alipayfinish
  std::string wx;   // reply of wxpayfinish
  std::string outline;
  std::string log;  // UTF-8
  // The number of requests the server must have seen; each good id left out of ids skips its
  // request.
  std::size_t requests;
};

class CheckPayTest : public QrPaymentTest, public ::testing::WithParamInterface<CheckCase> {};

TEST_P(CheckPayTest, AnswersThePaymentState) {
  const CheckCase& c = GetParam();
  server_.AnswerByPath({{"/ipadpay/alipayfinish.do", c.ali}, {"/ipadpay/wxpayfinish.do", c.wx}});
  ASSERT_TRUE(Send(Request(kPda, "checkpay", "<a/><t>A1</t>" + c.ids)));
  EXPECT_EQ(Outline(), c.outline);
  EXPECT_EQ(client_->LogText(), G(c.log));
  EXPECT_EQ(server_.Requests().size(), c.requests);
}

const std::string kAliPaid = R"({"res":"success","alibuyer":"张**"})";
const std::string kWxPaid = R"({"res":"success","wxbuyer":"wx_li"})";
const std::string kUnpaid = R"({"res":"wait"})";
const std::string kBoth = "<aligoodid>A100</aligoodid><wxgoodid>W200</wxgoodid>";

// Both payments are asked even when Alipay is already paid, two requests in each case. Only the
// ids given are asked, so OnlyAlipay makes one request and NoIds makes none and reports status 0.
INSTANTIATE_TEST_SUITE_P(
    States, CheckPayTest,
    ::testing::Values(
        CheckCase{"WeChatPaidAfterAlipayUnpaid", kBoth, kUnpaid, kWxPaid,
                  "status=1; PayMode=WeiXin; buyer=wx_li", "等待支付完成,A1->已完成->微信wx_li", 2},
        CheckCase{"AlipayPaidWeChatUnpaid", kBoth, kAliPaid, kUnpaid,
                  "status=1; PayMode=AliPay; buyer=张**", "等待支付完成,A1->已完成->支付宝张**", 2},
        CheckCase{"NeitherPaid", kBoth, kUnpaid, kUnpaid, "status=0; PayMode; buyer",
                  "等待支付完成,A1", 2},
        CheckCase{"OnlyAlipay", "<aligoodid>A100</aligoodid>", kAliPaid, kWxPaid,
                  "status=1; PayMode=AliPay; buyer=张**", "等待支付完成,A1->已完成->支付宝张**", 1},
        CheckCase{"NoIds", "", kAliPaid, kWxPaid, "status=0; PayMode; buyer", "等待支付完成,A1",
                  0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orvanta::waiterhub::testing
