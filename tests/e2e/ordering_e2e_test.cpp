// Ordering on the real gateway with frontdesk-sim as the front desk: an order with a taste, an
// extra unit and a set meal reaches the front desk's book; an order sent again under the same
// numbers reaches it too, with the numbers in the daily log; cancelling, hastening and printing
// act on what was booked; the order numbers are kept in the registry file; devclient orders from
// words.
#include "device_request.h"
#include "gateway_fixture.h"
#include "order_words.h"
#include "support/gbk.h"
#include "waiterhub/registry/mobile_mgr.h"

namespace orvanta::e2e {
namespace {

using Words = std::vector<std::string>;
using OrderingTest = GatewayTest;

// The demo registry's waiter device (number 0001); its counters start again at 1 each day.
const std::string kWaiterDevice = "DEVCLIENT01";

devclient::DeviceRequest OrderFromWords(const Words& words, long long* nextNumber) {
  devclient::DeviceRequest request;
  request.uid = kWaiterDevice;
  std::string error;
  EXPECT_TRUE(devclient::BuildOrderRequest(words, nextNumber, &request, &error)) << error;
  return request;
}

class OrderingE2eTest : public GatewayTest {
 protected:
  void OpenTable(devclient::DeviceConnection& connection, const std::string& table) {
    const DeviceAnswer opened =
        Ask(connection,
            RequestFromWords("opendesk", {"001", "desk=(" + table + ",4,001)"}, kWaiterDevice));
    ASSERT_FALSE(opened.IsError()) << opened.text;
  }
  // The bill's total as the front desk prints it ("print" shows the front desk's text).
  std::string PrintBill(devclient::DeviceConnection& connection, const std::string& table) {
    return Ask(connection, RequestFromWords("print", {"001", table}, kWaiterDevice))
        .Field("describe");
  }
};

TEST_F(OrderingE2eTest, AnOrderIsBookedOnceAndActedOn) {
  StartGateway();
  auto connection = Connect();
  OpenTable(*connection, "0101");

  long long next = 1;
  // 宫保鸡丁 x2 (38) with a taste, 北京烤鸭 in its extra unit 半只 (88), 商务套餐 (58) with its
  // choices, which the set's price covers.
  const devclient::DeviceRequest order = OrderFromWords(
      {"order", "0101", "001", "02001x2:t=001", "02009:u=半只", "09001/02002/05001/04005/08002"},
      &next);
  const DeviceAnswer placed = Ask(*connection, order);
  ASSERT_FALSE(placed.IsError()) << placed.text;
  EXPECT_NE(placed.Field("msg").find("点菜成功"), std::string::npos) << placed.text;
  EXPECT_EQ(PrintBill(*connection, "0101"), "账单已打印：桌台[A01]合计222元");

  const DeviceAnswer cancelled =
      Ask(*connection, OrderFromWords({"cancel", "0101", "001", "02001x1:d=宫保鸡丁"}, &next));
  ASSERT_FALSE(cancelled.IsError()) << cancelled.text;
  EXPECT_EQ(cancelled.Field("msg"), "退菜成功");
  EXPECT_EQ(PrintBill(*connection, "0101"), "账单已打印：桌台[A01]合计184元");
  // Cancelling more than is left is refused by the front desk.
  const DeviceAnswer tooMany =
      Ask(*connection, OrderFromWords({"cancel", "0101", "001", "02001x2"}, &next));
  EXPECT_TRUE(tooMany.IsError());
  EXPECT_NE(tooMany.Field("describe").find("退菜数量超过点菜数量"), std::string::npos);

  const DeviceAnswer hastened =
      Ask(*connection, RequestFromWords("hasten", {"001", "02009", "0101"}, kWaiterDevice));
  ASSERT_FALSE(hastened.IsError()) << hastened.text;
  EXPECT_EQ(hastened.Field("xiaofmxid"), "02009");
  const DeviceAnswer slip =
      Ask(*connection, RequestFromWords("printalldish", {"0101"}, kWaiterDevice));
  EXPECT_EQ(slip.Field("describe"), "客单已打印：桌台[A01]共7项，合计184元");

  ASSERT_TRUE(StopGateway());
  // Seven order lines and one cancelled line: the next number is 9, kept in the registry file.
  waiterhub::registry::TMobileMgr registry(Home(), 0);
  ASSERT_TRUE(registry.Load());
  ASSERT_GE(registry.SetIndexOfID(kWaiterDevice), 0);
  EXPECT_EQ(registry.GetFDishCount(), 9);
}

// The same numbers again (a device whose numbering started over, or an order sent again): the
// front desk gets the order, which carries the order stamp to tell a repeat by, and the gateway
// writes the repeated numbers to its daily log.
TEST_F(OrderingE2eTest, AnOrderUnderNumbersBookedBeforeReachesTheFrontDesk) {
  StartGateway();
  auto connection = Connect();
  OpenTable(*connection, "0104");
  long long next = 1;
  const devclient::DeviceRequest order = OrderFromWords({"order", "0104", "001", "02001"}, &next);
  ASSERT_FALSE(Ask(*connection, order).IsError());
  const DeviceAnswer again = Ask(*connection, order);
  ASSERT_FALSE(again.IsError()) << again.text;
  EXPECT_NE(again.Field("msg").find("点菜成功"), std::string::npos) << again.text;
  EXPECT_EQ(PrintBill(*connection, "0104"), "账单已打印：桌台[A04]合计76元");
  EXPECT_NE(DailyLog().find(orvanta::testing::G("重复单号:1")), std::string::npos);
}

TEST_F(OrderingE2eTest, RefusalsReachTheDeviceAndBookNothing) {
  StartGateway();
  auto connection = Connect();
  long long next = 1;
  const DeviceAnswer closed =
      Ask(*connection, OrderFromWords({"order", "0102", "001", "02001"}, &next));
  EXPECT_TRUE(closed.IsError());
  EXPECT_EQ(closed.Field("describe"), "桌台[A02]未开台");

  OpenTable(*connection, "0102");
  struct Case {
    const char* name;
    Words words;
    std::string describe;
  };
  const Case cases[] = {
      {"unknown dish", {"order", "0102", "001", "77777"}, "菜品不存在：77777"},
      {"zero quantity", {"order", "0102", "001", "02001x0"}, "数量不正确：02001 0"},
      {"choice outside the set",
       {"order", "0102", "001", "09001/02009"},
       "套餐[商务套餐]不含菜品：02009"},
      {"unit the dish is not sold in",
       {"order", "0102", "001", "02001:u=箱"},
       "菜品[宫保鸡丁]没有单位：箱"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    long long numbers = next;
    const DeviceAnswer answer = Ask(*connection, OrderFromWords(c.words, &numbers));
    EXPECT_TRUE(answer.IsError()) << answer.text;
    EXPECT_EQ(answer.Field("describe"), c.describe);
  }
  EXPECT_EQ(PrintBill(*connection, "0102"), "桌台[A02]没有消费");
}

TEST_F(OrderingE2eTest, DevclientOrdersFromWordsWithTheNumbersOfItsLogin) {
  StartGateway();
  const std::filesystem::path script = Home() / "order-session.txt";
  platform::WriteFileAtomically(script,
                                "login 001 1111 openuid=e2e zzld=01\n"
                                "opendesk 001 desk=(0103,2,001)\n"
                                "order 0103 001 02001:t=001,011 05001x2\n"
                                "order 0103 001 04004:u=小份\n"
                                "print 001 0103\n");
  const RunResult run = RunDevclient({"--uid", kWaiterDevice, "--script", script.string()});
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(
      run.output.find("order 0103 001 02001:t=001,011 05001x2   (adddish, order numbers 1-2)"),
      std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("(adddish, order numbers 3-3)"), std::string::npos) << run.output;
  // 38 + 2 x 2 + 老鸭汤 in its extra unit 小份 32
  EXPECT_NE(run.output.find("账单已打印：桌台[A03]合计74元"), std::string::npos) << run.output;
}

}  // namespace
}  // namespace orvanta::e2e
