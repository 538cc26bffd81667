// Bills, member cards and QR payment on the real gateway, with frontdesk-sim as the front desk and
// the payment relay of platform-sim on loopback: the bill shows what was booked, a member card
// read with its password settles the table (and one with too little on it or a wrong password is
// refused), QR codes are issued and a payment marked paid at the relay is reported paid, and
// devclient does the same from words.
#include <filesystem>

#include "bill_words.h"
#include "device_request.h"
#include "gateway_fixture.h"
#include "order_words.h"
#include "pay_relay.h"
#include "platform/files.h"

namespace orvanta::e2e {
namespace {

using Words = std::vector<std::string>;

// The demo registry's waiter device and the demo restaurant's card 8001 (金卡, 1000) and 8002
// (普通卡, 30), with their demo passwords.
const std::string kWaiterDevice = "DEVCLIENT01";

class BillE2eTest : public GatewayTest {
 protected:
  void SetUp() override { connection_ = nullptr; }

  void Start(GatewayOptions options = {}) {
    StartGateway(options);
    connection_ = Connect();
  }

  DeviceAnswer AskWords(const std::string& cmd, const Words& words) {
    return Ask(*connection_, RequestFromWords(cmd, words, kWaiterDevice));
  }

  void OpenAndOrder(const std::string& table, const Words& dishes) {
    const DeviceAnswer opened = AskWords("opendesk", {"001", "desk=(" + table + ",4,001)"});
    ASSERT_FALSE(opened.IsError()) << opened.text;
    Words words = {"order", table, "001"};
    words.insert(words.end(), dishes.begin(), dishes.end());
    devclient::DeviceRequest order;
    order.uid = kWaiterDevice;
    std::string error;
    ASSERT_TRUE(devclient::BuildOrderRequest(words, &next_, &order, &error)) << error;
    const DeviceAnswer placed = Ask(*connection_, order);
    ASSERT_FALSE(placed.IsError()) << placed.text;
  }

  // A request from devclient's bill words ("paycards 0101 76@8001", ...).
  DeviceAnswer AskBillWords(const Words& words) {
    devclient::DeviceRequest request;
    request.uid = kWaiterDevice;
    std::string error;
    EXPECT_TRUE(devclient::BuildBillRequest(words, &request, &error)) << error;
    return Ask(*connection_, request);
  }

  DeviceAnswer Bill(const std::string& table) {
    return AskWords("deskdetail", {"deskid=" + table});
  }

  std::string TableState(const std::string& table) {
    return Bill(table).Data().child("desk").attribute("state").value();
  }

  std::unique_ptr<devclient::DeviceConnection> connection_;
  long long next_ = 1;
};

TEST_F(BillE2eTest, TheBillShowsWhatWasBooked) {
  Start();
  // 宫保鸡丁 x2 (38) not spicy, 北京烤鸭 in its extra unit 半只 (88); one 宫保鸡丁 cancelled.
  OpenAndOrder("0101", {"02001x2:t=001", "02009:u=半只"});
  devclient::DeviceRequest cancel;
  cancel.uid = kWaiterDevice;
  std::string error;
  ASSERT_TRUE(
      devclient::BuildOrderRequest({"cancel", "0101", "001", "02001x1"}, &next_, &cancel, &error));
  ASSERT_FALSE(Ask(*connection_, cancel).IsError());

  const DeviceAnswer bill = Bill("0101");
  ASSERT_FALSE(bill.IsError()) << bill.text;
  const pugi::xml_node desk = bill.Data().child("desk");
  EXPECT_STREQ(desk.attribute("state").value(), "6");
  EXPECT_STREQ(desk.attribute("rens").value(), "4");
  struct Row {
    std::string gds, qty, dw, prc, stat;
  };
  std::vector<Row> rows;
  for (const pugi::xml_node row : bill.Data().children("row")) {
    rows.push_back({row.attribute("gds").value(), row.attribute("qty").value(),
                    row.attribute("dw").value(), row.attribute("prc").value(),
                    row.attribute("stat").value()});
  }
  ASSERT_EQ(rows.size(), 3u) << bill.text;
  // What is left of 宫保鸡丁, its cancelled part (stat 4), then the duck.
  EXPECT_EQ(rows[0].gds, "02001");
  EXPECT_EQ(rows[0].qty, "1");
  EXPECT_EQ(rows[0].dw, "份");
  EXPECT_EQ(rows[0].prc, "38");
  EXPECT_EQ(rows[0].stat, "1");
  EXPECT_EQ(rows[1].stat, "4");
  EXPECT_EQ(rows[2].gds, "02009");
  EXPECT_EQ(rows[2].dw, "半只");
  EXPECT_EQ(rows[2].prc, "88");
  EXPECT_NE(bill.Data().child("row").attribute("kw").as_string(), std::string())
      << "the taste text";

  // A free table and an unknown one.
  EXPECT_EQ(TableState("0102"), "1");
  EXPECT_TRUE(Bill("0999").IsError());
}

TEST_F(BillE2eTest, AMemberCardSettlesTheTable) {
  Start();
  OpenAndOrder("0101", {"02001x2"});  // 76

  const DeviceAnswer wrong = AskWords("cardxiaof", {"", "0101", "X1", "cardid=8001", "pass=0000"});
  EXPECT_TRUE(wrong.IsError());
  EXPECT_NE(wrong.Field("describe").find("密码"), std::string::npos) << wrong.text;

  // Card 8002 holds 30: read, then refused for the whole bill.
  ASSERT_FALSE(AskWords("cardxiaof", {"", "0101", "X1", "cardid=8002", "pass=1357"}).IsError());
  const DeviceAnswer tooLittle = AskBillWords({"paycards", "0101", "76@8002", "id=X1"});
  EXPECT_TRUE(tooLittle.IsError());
  EXPECT_NE(tooLittle.Field("describe").find("余额不足"), std::string::npos) << tooLittle.text;
  EXPECT_EQ(TableState("0101"), "6");

  const DeviceAnswer read = AskWords("cardxiaof", {"", "0101", "X1", "cardid=8001", "pass=2468"});
  ASSERT_FALSE(read.IsError()) << read.text;
  EXPECT_STREQ(read.Data().child("card").attribute("jine").value(), "1000");
  EXPECT_STREQ(read.Data().child("card").attribute("cust").value(), "孙建国");
  EXPECT_STREQ(read.Data().child("jies").attribute("amt").value(), "76");
  EXPECT_STREQ(read.Data().child("jies").attribute("jine").value(), "76");

  const DeviceAnswer paid = AskBillWords({"paycards", "0101", "76@8001", "id=X1"});
  ASSERT_FALSE(paid.IsError()) << paid.text;
  EXPECT_NE(paid.Field("html").find("结账成功"), std::string::npos) << paid.text;
  EXPECT_NE(paid.Field("html").find("余额924元"), std::string::npos) << paid.text;
  EXPECT_EQ(TableState("0101"), "1") << "a settled table is free again";
  const DeviceAnswer again = AskBillWords({"paycards", "0101", "1@8001"});
  EXPECT_TRUE(again.IsError());
  EXPECT_NE(again.Field("describe").find("未开台"), std::string::npos) << again.text;
}

TEST_F(BillE2eTest, QrPaymentThroughTheRelay) {
  platform_sim::RelayOptions options;
  options.port = 0;
  // The demo restaurant's accounts at the relay (radaru.ini).
  options.aliShopId = "YHX-ALI-0001";
  options.aliShopKey = "demo-ali-key";
  options.wxShopId = "YHX-WX-0001";
  options.wxAppId = "wxdemo0001";
  options.wxShopKey = "demo-wx-key";
  platform_sim::PayRelay relay(options);
  const int relayPort = relay.Start();
  Start({.settings = {{"PAYURL", "http://127.0.0.1:" + std::to_string(relayPort)}}});
  OpenAndOrder("0101", {"02001x2"});

  const DeviceAnswer codes = AskWords("prepay", {"", "0101", "X1", "pushid=P1", "amount=76"});
  ASSERT_FALSE(codes.IsError()) << codes.text;
  const std::string ali = codes.Field("AliGoodID");
  const std::string wx = codes.Field("WXGoodID");
  ASSERT_FALSE(ali.empty()) << codes.text;
  ASSERT_FALSE(wx.empty()) << codes.text;
  EXPECT_EQ(codes.Field("WXURL"), relay.Book().Find(wx)->url);
  EXPECT_EQ(relay.Book().Find(ali)->amount, "76");
  EXPECT_EQ(relay.Book().Find(ali)->deskName, "A01");

  auto check = [&] {
    return AskWords("checkpay", {"", "0101", "aligoodid=" + ali, "wxgoodid=" + wx});
  };
  EXPECT_EQ(check().Field("status"), "0");
  ASSERT_TRUE(relay.Book().MarkPaid(wx, "wx-guest"));
  const DeviceAnswer done = check();
  EXPECT_EQ(done.Field("status"), "1") << done.text;
  EXPECT_EQ(done.Field("PayMode"), "WeiXin");
  EXPECT_EQ(done.Field("buyer"), "wx-guest");

  // A relay that fails leaves the device without codes, never with someone else's.
  relay.Faults().Set("garbage", 2, 0);
  const DeviceAnswer none = AskWords("prepay", {"", "0101", "X1", "pushid=P2", "amount=76"});
  EXPECT_TRUE(none.Field("AliGoodID").empty()) << none.text;
  relay.Stop();
}

TEST_F(BillE2eTest, DevclientWords) {
  Start();
  OpenAndOrder("0102", {"05001x3"});  // 6
  const std::filesystem::path script = Home() / "bill-session.txt";
  platform::WriteFileAtomically(script,
                                "bill 0102\n"
                                "readcard 0102 8003 8080 X2\n"
                                "paycards 0102 6@8003\n"
                                "bill 0102\n"
                                "payorder 0103 001 cash=10 05001x2\n");
  const RunResult run =
      RunDevclient({"--uid", kWaiterDevice, "--number", "50", "--script", script.string()});
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find("cardxiaof"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("8080"), std::string::npos) << "the card password is masked";
  EXPECT_NE(run.output.find("结账成功"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("errorflag"), std::string::npos) << run.output;
  EXPECT_EQ(TableState("0102"), "1");
}

}  // namespace
}  // namespace orvanta::e2e
