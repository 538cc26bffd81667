// The payment relay over real HTTP on loopback: QR codes issued per pay kind with the goods text
// kept, a payment waiting until it is marked paid, shop accounts checked, faults on request.
#include "pay_relay.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <cctype>
#include <nlohmann/json.hpp>
#include <string>

namespace platform_sim {
namespace {

using nlohmann::json;

// The goods text as the gateway sends it (not strict JSON: a comma before the brace), then
// percent-encoded.
const std::string kGoods =
    R"({"id": "", "name": "您的账单", "price": "76", "expiry_date": "2026-12-13 12:00:00|2026-12-13 14:24:00", "desc": "您一共消费了76元",})";

// Every byte but letters, digits and "-_.~" as %XX, as the gateway sends query values.
std::string Encode(const std::string& text) {
  // Each kept byte is copied; any other becomes % followed by its high and low four bits as
  // uppercase hex, so a space (0x20) is %20 and, in the C locale, every byte of a multi-byte UTF-8
  // character is encoded on its own.
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

class PayRelayTest : public ::testing::Test {
 protected:
  // The relay starts in the constructor on port 0, so the system picks a free port, and Start
  // returns the one bound; derived fixtures pass their account options through here.
  explicit PayRelayTest(RelayOptions options = {}) : relay_(WithFreePort(std::move(options))) {
    port_ = relay_.Start();
  }

  static RelayOptions WithFreePort(RelayOptions options) {
    options.port = 0;
    return options;
  }

  // Parsing with exceptions off turns a body that is not JSON into a discarded value, which the
  // fault test checks; a failed request fails the test and returns null.
  json Get(const std::string& target, int* status = nullptr) {
    httplib::Client client("127.0.0.1", port_);
    httplib::Headers headers = {
        {"Content-Type", "application/x-www-form-urlencoded;charset=utf-8"}};
    const auto res = client.Get(target, headers);
    EXPECT_TRUE(res);
    if (!res) return {};
    if (status) *status = res->status;
    return json::parse(res->body, nullptr, false);
  }

  // Returns the HTTP status, or -1 when no response arrived.
  int Post(const std::string& path, const std::string& body, const char* type) {
    httplib::Client client("127.0.0.1", port_);
    const auto res = client.Post(path, body, type);
    return res ? res->status : -1;
  }

  // The desk name and goods text are percent-encoded; shop and key vary for the account test.
  std::string AskAlipay(const std::string& shop = "S1", const std::string& key = "K1") {
    return "/ipadpay/getaliewm.do?pushid=P1&shopid=" + shop + "&shopkey=" + key +
           "&deskname=" + Encode("大厅01") + "&xiaofid=X9&goodinfo=" + Encode(kGoods);
  }

  PayRelay relay_;
  int port_ = 0;
};

TEST_F(PayRelayTest, APaymentWaitsUntilItIsMarkedPaid) {
  const json ali = Get(AskAlipay());
  ASSERT_TRUE(ali.contains("GoodID"));
  const std::string id = ali["GoodID"];
  // The QR URL points back to this relay on the port it actually bound, ending in the id.
  EXPECT_EQ(ali["URL"], "http://127.0.0.1:" + std::to_string(port_) + "/ipadpay/qr/" + id);
  const json wx =
      Get("/ipadpay/getwxewm.do?pushid=P1&appid=A&shopid=W&shopkey=K&deskname=0101"
          "&xiaofid=X9&goodinfo=" +
          Encode(kGoods));
  const std::string wxId = wx["GoodID"];
  EXPECT_NE(wxId, id);

  // The relay keeps the goods text and desk name decoded, and takes the amount from the goods'
  // price.
  const json records = relay_.Book().Records();
  ASSERT_EQ(records["goods"].size(), 2u);
  EXPECT_EQ(records["goods"][0]["goodinfo"], kGoods);
  EXPECT_EQ(records["goods"][0]["amount"], "76");
  EXPECT_EQ(records["goods"][0]["deskname"], "大厅01");
  EXPECT_EQ(records["goods"][0]["xiaofid"], "X9");

  EXPECT_EQ(Get("/ipadpay/alipayfinish.do?goodid=" + id)["res"], "wait");
  // curl -d sends JSON as a form post.
  EXPECT_EQ(Post("/admin/pay", json{{"goodid", id}, {"buyer", "guest@ali"}}.dump(),
                 "application/x-www-form-urlencoded"),
            200);
  const json paid = Get("/ipadpay/alipayfinish.do?goodid=" + id);
  EXPECT_EQ(paid["res"], "success");
  EXPECT_EQ(paid["alibuyer"], "guest@ali");
  // Marking one id paid leaves the other waiting: payment is per id.
  EXPECT_EQ(Get("/ipadpay/wxpayfinish.do?goodid=" + wxId)["res"], "wait");

  // The QR page pays with a form post, as a person would.
  httplib::Client client("127.0.0.1", port_);
  const auto page = client.Get("/ipadpay/qr/" + wxId);
  ASSERT_TRUE(page);
  // The QR page shows the amount from the goods text.
  EXPECT_NE(page->body.find("76元"), std::string::npos);
  EXPECT_EQ(
      Post("/admin/pay", "goodid=" + wxId + "&buyer=wx-guest", "application/x-www-form-urlencoded"),
      200);
  const json wxPaid = Get("/ipadpay/wxpayfinish.do?goodid=" + wxId);
  EXPECT_EQ(wxPaid["res"], "success");
  EXPECT_EQ(wxPaid["wxbuyer"], "wx-guest");

  // Ids of the other kind and unknown ones are never paid.
  const std::vector<std::string> unknown = {"/ipadpay/wxpayfinish.do?goodid=" + id,
                                            "/ipadpay/alipayfinish.do?goodid=ALI999999",
                                            "/ipadpay/alipayfinish.do"};
  for (const std::string& target : unknown) EXPECT_EQ(Get(target)["res"], "fail") << target;
  // Marking an unknown id paid gives 404, and a body that is not JSON gives 400.
  EXPECT_EQ(Post("/admin/pay", R"({"goodid":"NOPE"})", "application/json"), 404);
  EXPECT_EQ(Post("/admin/pay", "{not json", "application/json"), 400);
}

TEST_F(PayRelayTest, FaultsOnRequest) {
  // Set takes a mode and a count: the next request is answered with status 500, once.
  relay_.Faults().Set("fail", 1, 0);
  int status = 0;
  Get(AskAlipay(), &status);
  EXPECT_EQ(status, 500);
  relay_.Faults().SetFromJson(R"({"mode":"garbage","count":1})");
  // The garbage fault returns a body that is not JSON; an empty body, set over the admin route,
  // also parses as discarded.
  EXPECT_TRUE(Get(AskAlipay()).is_discarded());
  EXPECT_EQ(Post("/admin/fault", R"({"mode":"empty","count":1})", "application/json"), 200);
  EXPECT_TRUE(Get("/ipadpay/alipayfinish.do?goodid=x").is_discarded());
  EXPECT_TRUE(Get(AskAlipay()).contains("GoodID")) << "faults end after their count";
}

class PayRelayWithAccountsTest : public PayRelayTest {
 protected:
  // With accounts configured, requests must match them exactly.
  PayRelayWithAccountsTest()
      : PayRelayTest(RelayOptions{.aliShopId = "S1",
                                  .aliShopKey = "K1",
                                  .wxShopId = "W1",
                                  .wxAppId = "APP",
                                  .wxShopKey = "WK"}) {}
};

TEST_F(PayRelayWithAccountsTest, OtherShopAccountsAreRefused) {
  EXPECT_TRUE(Get(AskAlipay("S1", "K1")).contains("GoodID"));
  // A wrong key, a wrong shop, an empty key and a key with one extra character are each refused
  // with fail and no id.
  for (const auto& [shop, key] : std::vector<std::pair<std::string, std::string>>{
           {"S1", "K2"}, {"S2", "K1"}, {"S1", ""}, {"S1", "K11"}}) {
    const json refused = Get(AskAlipay(shop, key));
    EXPECT_EQ(refused["res"], "fail") << shop << " " << key;
    EXPECT_FALSE(refused.contains("GoodID"));
  }
  // The wx request is also checked against its app id.
  EXPECT_EQ(Get("/ipadpay/getwxewm.do?appid=OTHER&shopid=W1&shopkey=WK&goodinfo=x")["res"], "fail");
  EXPECT_TRUE(
      Get("/ipadpay/getwxewm.do?appid=APP&shopid=W1&shopkey=WK&goodinfo=x").contains("GoodID"));
  // The keys are never kept.
  EXPECT_EQ(relay_.Book().Records().dump().find("K1"), std::string::npos);
}

}  // namespace
}  // namespace platform_sim
