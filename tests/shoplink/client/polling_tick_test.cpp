// The polling tick against platform-sim on loopback and a front desk that answers command files.
#include "shoplink/client/polling_tick.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform_server.h"
#include "shoplink/store/capped_log.h"
#include "shoplink/support/menu_fixture.h"
#include "shoplink/support/store_fixture.h"
#include "support/fake_front_desk.h"
#include "text/gbk_width.h"

namespace orvanta::shoplink::client {
namespace {

using exchange::AnswerSignal;
using exchange::FrontDeskChannel;
using orvanta::testing::FakeFrontDesk;
using orvanta::testing::G;

constexpr char kStore[] = "S0001";
constexpr char kKey[] = "s3cret-k3y";

nlohmann::json Order(const std::string& id) {
  return {{"id", id},
          {"cust", "o6_x"},
          {"phone", "138"},
          {"addr", ""},
          {"type", 0},
          {"table", "A01"},
          {"pscount", "2"},
          {"time", "2026-12-13 12:05:00"},
          {"cfmcode", "005"},
          {"cfmuser", "陈静"},
          {"memo", ""},
          {"state", 1},
          {"list",
           {{{"refid", "01001"},
             {"name", "宫保鸡丁"},
             {"price", "38"},
             {"qty", "2"},
             {"unit", "份"},
             {"memo", ""},
             {"amt", "76"}}}}};
}

nlohmann::json Payment(const std::string& id, int state) {
  return {{"id", id},       {"doid", "20261213000125"},
          {"state", state}, {"table", "0101"},
          {"type", "wx"},   {"time", "2026-12-13 13:15:42"},
          {"amt", "76"},    {"trid", "42000001"},
          {"payamt", "76"}, {"pay_wx", "76"}};
}

// The front desk's answers, by the request's first word.
std::optional<std::string> DeskAnswer(const std::string& tFile) {
  const std::string code = tFile.substr(0, tFile.find(' '));
  if (code == "KT") return "KT   0000\r\n" + G("开台成功") + "\r\n";
  if (code == "DC") return "DC   0000\r\n" + G("下单成功") + "\r\n" + G("单号 88") + "\r\n";
  if (code == "ZDCX") {
    if (tFile.find("9999") != std::string::npos) return "ZDCX 0000\r\n" + G("桌台未开") + "\r\n";
    return "ZDCX 0000\r\n" + G("桌号:0101  合计:76") + "\r\n" + text::FitWidth(G("宫保鸡丁"), 20) +
           text::FitWidth(G("2份"), 8) + G("⊙") + "  38\r\n";
  }
  if (code == "DCJZ") {
    // Settlement line: order 8, table 7, ...
    const std::string table = tFile.substr(tFile.find("\r\n") + 2 + 8, 7);
    if (table.starts_with("0199")) {
      return "DCJZ 0000\r\n" + G("结账失败：桌台不存在：0199") + "\r\n";
    }
    return "DCJZ 0000\r\n" + G("结账成功") + "\r\n";
  }
  return std::nullopt;
}

class PollingTickTest : public testing::StoreFixture {
 protected:
  PollingTickTest() {
    server_.Start();
    settings_.storeId = kStore;
    settings_.appKey = kKey;
    settings_.apiUrl = "http://127.0.0.1:" + std::to_string(server_.Port()) + "/Api/";
    HttpLimits limits = client_.Limits();
    limits.total = std::chrono::milliseconds(2000);
    client_.SetLimits(limits);
  }

  nlohmann::json Records() { return server_.Book().Records(); }
  std::vector<std::string> DeskCodes() {
    std::vector<std::string> codes;
    for (const auto& file : desk_.CommandFilesSeen())
      codes.push_back(file.substr(0, file.find(' ')));
    return codes;
  }
  // A tick made after a restart: a new client and tick over the same store.
  std::unique_ptr<PollingTick> Restarted(FrontDeskSender* sender) {
    return std::make_unique<PollingTick>(client_, Store(), menu_.menu, menu_.tables, sender);
  }

  platform_sim::PlatformServer server_{{"127.0.0.1", 0, kStore, kKey, false}};
  settings::BridgeSettings settings_;
  TWXClient client_{Store().Log(), [this] { return now_; }};
  testing::MenuFixture menu_;
  AnswerSignal signal_;
  FakeFrontDesk desk_{folder_.Path(), signal_, DeskAnswer};
  FrontDeskChannel channel_{FakeFrontDesk::kHandle, desk_.Poster(), signal_};
  FrontDeskSender sender_{folder_.Path(), channel_, Store().Log()};
  PollingTick tick_{client_, Store(), menu_.menu, menu_.tables, &sender_};
};

TEST_F(PollingTickTest, NewOrderIsHandedOverOnceAndConfirmed) {
  settings_.orderKT = true;
  server_.Book().AddOrder(Order("20261213000125"));
  ASSERT_TRUE(tick_.Run(settings_));
  EXPECT_EQ(DeskCodes(), (std::vector<std::string>{"KT", "DC"})) << LogText();
  const auto confirms = Records()["confirms"];
  ASSERT_EQ(confirms.size(), 1u) << confirms.dump();
  EXPECT_EQ(confirms[0]["state"], "2");
  EXPECT_EQ(confirms[0]["hint"], "下单成功单号 88");
  EXPECT_EQ(tick_.Label(), "收到订单1 付款0笔");
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM ORDERFORM"), "1");
  // Delivered again by the platform: not placed again, only confirmed again.
  server_.Book().AddOrder(Order("20261213000125"));
  ASSERT_TRUE(tick_.Run(settings_));
  EXPECT_EQ(DeskCodes().size(), 2u);
  ASSERT_EQ(Records()["confirms"].size(), 2u);
  EXPECT_EQ(Records()["confirms"][1]["hint"], "下单成功单号 88");
  EXPECT_EQ(tick_.iOrderCount, 1);
  const std::string log = LogText();
  EXPECT_NE(log.find("收到订单...20261213000125 金额:76"), std::string::npos) << log;
  EXPECT_NE(log.find("-----------T1.txt----------"), std::string::npos);
  EXPECT_NE(log.find("ms-----------R1.txt----------"), std::string::npos);
}

TEST_F(PollingTickTest, AfterARestartAnOrderIsNeverPlacedTwice) {
  struct Case {
    Stage before;
    const char* state;  // what the platform hears
    const char* info;
  };
  const std::vector<Case> cases = {
      {Stage::kAnswered, "2", ""},            // placed, confirmation lost
      {Stage::kSending, "-1", "门店超时！"},  // sent, answer unknown
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string id = "2026121300020" + std::to_string(n++);
    server_.Book().AddOrder(Order(id));
    HandOffBook(Store()).SetOrderStage(id, c.before, "hint");
    auto tick = Restarted(&sender_);
    ASSERT_TRUE(tick->Run(settings_));
    EXPECT_TRUE(DeskCodes().empty());
    const auto confirms = Records()["confirms"];
    ASSERT_FALSE(confirms.empty());
    EXPECT_EQ(confirms.back()["id"], id);
    EXPECT_EQ(confirms.back()["state"], c.state);
    EXPECT_EQ(confirms.back()["info"], c.info);
  }
}

// A process killed while the front desk had its DC or DCJZ: the request file and, when the front
// desk got to it, the answer file are left behind; the hand-off book says kSending. The restarted
// process takes the answer it finds for that very request, and never sends the request again.
TEST_F(PollingTickTest, AfterAKillDuringTheWaitTheAnswerLeftBehindCounts) {
  // The restarted process waits for an answer that may still come as long as the dead one would
  // have; here a front desk that has not answered in 300 ms never will.
  sender_.bound = std::chrono::milliseconds(300);
  struct Case {
    const char* name;
    bool payment;
    bool deskAnswered;
  };
  int n = 0;
  for (const Case& c :
       {Case{"order answered", false, true}, Case{"order unanswered", false, false},
        Case{"payment answered", true, true}, Case{"payment unanswered", true, false}}) {
    SCOPED_TRACE(c.name);
    const std::string id = (c.payment ? "P30" : "2026121300030") + std::to_string(n++);
    if (c.payment) {
      server_.Book().AddPayment(Payment(id, 2));
    } else {
      server_.Book().AddOrder(Order(id));
    }
    const std::size_t seenBefore = desk_.CommandFilesSeen().size();
    std::filesystem::remove(folder_.Path() / "txt" / "R1.txt");
    {
      // The process dies right after telling the front desk.
      struct Died {};
      AnswerSignal signal;
      auto poster = desk_.Poster();
      FrontDeskChannel dying{FakeFrontDesk::kHandle,
                             [&](std::int64_t h, const platform::BusMessage& m) -> bool {
                               if (c.deskAnswered) poster(h, m);
                               throw Died{};
                             },
                             signal};
      FrontDeskSender sender{folder_.Path(), dying, Store().Log()};
      PollingTick tick{client_, Store(), menu_.menu, menu_.tables, &sender};
      EXPECT_THROW(tick.Run(settings_), Died);
    }
    // Restarted at once, maybe before the front desk has even read the request: the answer is
    // waited for.
    auto restarted = Restarted(&sender_);
    restarted->RecoverInterruptedExchange();
    const std::size_t seenAfterKill = desk_.CommandFilesSeen().size();
    EXPECT_EQ(seenAfterKill, seenBefore + (c.deskAnswered ? 1 : 0));
    ASSERT_TRUE(restarted->Run(settings_));
    EXPECT_EQ(desk_.CommandFilesSeen().size(), seenAfterKill) << "never sent a second time";
    const auto records = Records();
    if (c.payment) {
      bool reported = false;
      for (const auto& cash : records["cash"]) reported = reported || cash["id"] == id;
      EXPECT_EQ(reported, c.deskAnswered);
    } else {
      const auto confirms = records["confirms"];
      ASSERT_FALSE(confirms.empty());
      EXPECT_EQ(confirms.back()["id"], id);
      EXPECT_EQ(confirms.back()["state"], c.deskAnswered ? "2" : "-1");
      if (c.deskAnswered) {
        EXPECT_EQ(confirms.back()["hint"], "下单成功单号 88");
      }
    }
    // An unanswered payment is left to a person with one log line, not one a tick.
    ASSERT_TRUE(restarted->Run(settings_));
    const std::string log = LogText();
    std::size_t lines = 0;
    for (std::size_t at = 0;
         (at = log.find("付款单未确认，不再重复结账..." + id, at)) != std::string::npos; ++at) {
      ++lines;
    }
    EXPECT_EQ(lines, c.payment && !c.deskAnswered ? 1u : 0u);
  }
}

// Killed after the book said kSending but before the request file was written: the front desk
// never saw the request, so the restarted process sends it (once).
TEST_F(PollingTickTest, AfterAKillBeforeTheRequestFileTheRequestGoesAgain) {
  platform::WriteFileAtomically(folder_.Path() / "txt" / "T1.txt", "ZDCX 0000\r\n0101\r\n");
  server_.Book().AddOrder(Order("20261213000401"));
  server_.Book().AddPayment(Payment("P401", 2));
  {
    HandOffBook book(Store());
    book.SetOrderSending("20261213000401", "DC   0000\r\n20261213...\r\n");
    book.SetPaymentSending("P401", "DCJZ 0000\r\n20261213...\r\n");
  }
  auto restarted = Restarted(&sender_);
  restarted->RecoverInterruptedExchange();
  ASSERT_TRUE(restarted->Run(settings_));
  EXPECT_EQ(DeskCodes(), (std::vector<std::string>{"DC", "DCJZ"}));
  const auto records = Records();
  ASSERT_EQ(records["confirms"].size(), 1u);
  EXPECT_EQ(records["confirms"][0]["state"], "2");
  ASSERT_EQ(records["cash"].size(), 1u);
  EXPECT_EQ(records["cash"][0]["id"], "P401");
}

TEST_F(PollingTickTest, FrontDeskThatDoesNotAnswerRefusesTheOrderOnce) {
  AnswerSignal silent;
  FrontDeskChannel nobody{0, [](std::int64_t, const platform::BusMessage&) { return false; },
                          silent};
  FrontDeskSender sender{folder_.Path(), nobody, Store().Log()};
  sender.bound = std::chrono::milliseconds(200);
  PollingTick tick{client_, Store(), menu_.menu, menu_.tables, &sender};
  server_.Book().AddOrder(Order("20261213000125"));
  server_.Book().AddOrder(Order("20261213000126"));
  ASSERT_TRUE(tick.Run(settings_));
  auto confirms = Records()["confirms"];
  ASSERT_EQ(confirms.size(), 1u);  // the second order waits for the next tick
  EXPECT_EQ(confirms[0]["state"], "-1");
  EXPECT_EQ(confirms[0]["info"], "门店超时！");
  const std::string log = LogText();
  EXPECT_NE(log.find("读取R1.txt超时"), std::string::npos);
  EXPECT_NE(log.find("订单未处理..."), std::string::npos);
  ASSERT_TRUE(tick.Run(settings_));
  confirms = Records()["confirms"];
  // The first is not sent again; the second is tried (and refused) at this tick.
  ASSERT_EQ(confirms.size(), 2u);
  EXPECT_EQ(confirms[1]["id"], "20261213000126");
}

// The label tells the platform's state as the tick found it: down (no connection, an HTTP error)
// is a fault with its reason, and the next tick that reaches it is online again.
TEST_F(PollingTickTest, PlatformDownThenBack) {
  server_.Book().AddOrder(Order("20261213000125"));
  const std::string url = settings_.apiUrl;
  settings_.apiUrl = "http://127.0.0.1:1/Api/";
  ASSERT_TRUE(tick_.Run(settings_));
  EXPECT_EQ(tick_.Label(), "网上餐厅故障！无法连接");
  EXPECT_TRUE(tick_.Detail().starts_with("网上餐厅故障！cash_get_request: ")) << tick_.Detail();
  EXPECT_FALSE(tick_.Attention());
  EXPECT_NE(LogText().find("msg_notify, "), std::string::npos);

  settings_.apiUrl = url;
  server_.SetFault("fail", 1, 0);  // msg_notify answers HTTP 500, the rest is served
  ASSERT_TRUE(tick_.Run(settings_));
  EXPECT_EQ(tick_.Label(), "网上餐厅故障！HTTP 500");
  EXPECT_EQ(tick_.Detail(), "网上餐厅故障！msg_notify: HTTP 500");
  EXPECT_EQ(DeskCodes(), (std::vector<std::string>{"DC"}));

  ASSERT_TRUE(tick_.Run(settings_));
  EXPECT_EQ(tick_.Label(), "收到订单1 付款0笔");
  EXPECT_EQ(tick_.Detail(), "");

  server_.SetFault("garbage", 1, 0);  // an answer that is not JSON is nothing new
  ASSERT_TRUE(tick_.Run(settings_));
  EXPECT_EQ(tick_.Label(), "收到订单1 付款0笔");
  EXPECT_EQ(Records()["pendingOrders"].size(), 0u);

  PollingTick fresh{client_, Store(), menu_.menu, menu_.tables, &sender_};
  ASSERT_TRUE(fresh.Run(settings_));
  EXPECT_EQ(fresh.Label(), kLabelOnline);
}

// The front desk reads the settlement line by byte columns: a Chinese order id takes two bytes a
// character, and a column never ends in half a character.
TEST(SettlementLineTest, FieldsFitTheirWidthInGbkBytes) {
  struct Case {
    const char* doid;
    std::string orderColumn;  // the first 8 bytes
  };
  for (const Case& c : {
           Case{"20261213000125", "20261213"},
           Case{"单号甲乙", G("单号甲乙")},
           Case{"单号甲乙丙", G("单号甲乙")},
           Case{"1单号甲乙", "1" + G("单号甲") + " "},
           Case{"单号", G("单号") + "    "},
       }) {
    SCOPED_TRACE(c.doid);
    bridge::TO2Pay pay;
    pay.FDOid = c.doid;
    pay.Fdeskid = "0101";
    pay.FPayamt = "76";
    pay.Fpay_wx = "76";
    pay.Ftime = "2026-12-13 13:15:42";
    const std::string line = SettlementLine(pay);
    EXPECT_EQ(line,
              c.orderColumn + "0101   76      76            13:15:42 " + std::string(21, ' '));
  }
}

// A settlement the front desk refuses is no payment: the platform is not told, the refusal is
// logged once, kept in the store and shown for a person, and never sent again.
TEST_F(PollingTickTest, ARefusedSettlementIsNotReportedAsPaid) {
  auto refused = Payment("P5", 2);
  refused["table"] = "0199";
  server_.Book().AddPayments(nlohmann::json::array({refused, Payment("P6", 3)}));
  ASSERT_TRUE(tick_.Run(settings_));
  EXPECT_EQ(DeskCodes(), (std::vector<std::string>{"DCJZ", "DCJZ"}));
  auto records = Records();
  ASSERT_EQ(records["cash"].size(), 1u) << records.dump();
  EXPECT_EQ(records["cash"][0]["id"], "P6");
  EXPECT_EQ(tick_.iCashCount, 1);
  EXPECT_EQ(tick_.Label(), "1笔付款未结账！");
  EXPECT_EQ(tick_.Detail(), "付款P5 桌台0199 金额76：结账失败：桌台不存在：0199");
  EXPECT_TRUE(tick_.Attention());
  EXPECT_EQ(Scalar("SELECT STAGE || ' ' || ANSWER FROM PAYOFF WHERE PAYID = 'P5'"),
            "6 结账失败：桌台不存在：0199");

  // The platform lists it again: not sent again, still shown, even after a restart.
  auto restarted = Restarted(&sender_);
  for (PollingTick* tick : {&tick_, restarted.get()}) {
    ASSERT_TRUE(tick->Run(settings_));
    EXPECT_EQ(desk_.CommandFilesSeen().size(), 2u);
    EXPECT_EQ(tick->Label(), "1笔付款未结账！");
  }
  records = Records();
  for (const auto& cash : records["cash"]) EXPECT_NE(cash["id"], "P5");
  const std::string log = LogText();
  const std::string said = "结账失败，不报网上付款...P5 结账失败：桌台不存在：0199";
  const std::size_t first = log.find(said);
  EXPECT_NE(first, std::string::npos) << log;
  EXPECT_EQ(log.find(said, first + 1), std::string::npos) << "said once";
}

TEST_F(PollingTickTest, BillRequestsAndPayments) {
  server_.Book().AddPayments(
      nlohmann::json::array({Payment("P1", 0), Payment("P2", 2), Payment("P3", 7)}));
  auto unknownTable = Payment("P4", 0);
  unknownTable["table"] = "9999";
  server_.Book().AddPayment(unknownTable);
  ASSERT_TRUE(tick_.Run(settings_));
  const auto files = desk_.CommandFilesSeen();
  ASSERT_EQ(files.size(), 3u);
  EXPECT_EQ(files[0], "ZDCX 0000\r\n0101\r\n");
  // Each request file holds only its own payment.
  EXPECT_EQ(files[1],
            "DCJZ 0000\r\n202612130101   76      76            13:15:42 "
            "                     \r\n");
  EXPECT_EQ(files[2], "ZDCX 0000\r\n9999\r\n");
  const auto records = Records();
  ASSERT_EQ(records["bills"].size(), 2u);
  EXPECT_EQ(records["bills"][0]["state"], "1");
  EXPECT_NE(records["bills"][0]["data"].get<std::string>().find("宫保鸡丁"), std::string::npos);
  EXPECT_EQ(records["bills"][1]["state"], "-1");
  EXPECT_EQ(records["bills"][1]["data"], kNoBill);
  ASSERT_EQ(records["cash"].size(), 1u);
  EXPECT_EQ(records["cash"][0]["bzid"], "0101");
  EXPECT_EQ(tick_.iCashCount, 1);
  EXPECT_NE(LogText().find("未知账单请求...7"), std::string::npos);
  // A settled payment delivered again is reported again but never settled twice.
  server_.Book().AddPayment(Payment("P2", 2));
  auto restarted = Restarted(&sender_);
  ASSERT_TRUE(restarted->Run(settings_));
  EXPECT_EQ(desk_.CommandFilesSeen().size(), 3u);
  EXPECT_EQ(Records()["cash"].size(), 2u);
}

TEST_F(PollingTickTest, StandaloneConfirmsWithoutCommandFiles) {
  PollingTick tick{client_, Store(), menu_.menu, menu_.tables, nullptr};
  std::vector<std::string> printed;
  tick.Print = [&](std::string_view data, std::string_view printer) {
    printed.push_back(std::string(printer) + ":" + (data.empty() ? "" : "ticket"));
  };
  settings_.localPrint = true;
  settings_.defaultPrinter = "kitchen";
  server_.Book().AddOrder(Order("20261213000125"));
  server_.Book().AddPayment(Payment("P2", 2));
  ASSERT_TRUE(tick.Run(settings_));
  EXPECT_TRUE(DeskCodes().empty());
  EXPECT_EQ(printed, (std::vector<std::string>{"kitchen:ticket"}));
  const auto records = Records();
  ASSERT_EQ(records["confirms"].size(), 1u);
  EXPECT_EQ(records["confirms"][0]["state"], "2");
  EXPECT_EQ(records["confirms"][0]["hint"], "");
  EXPECT_EQ(records["cash"].size(), 1u);
  EXPECT_EQ(tick.Label(), "收到订单1 付款1笔");
}

TEST_F(PollingTickTest, NoAccountAndBusyClient) {
  settings_.appKey.clear();
  ASSERT_TRUE(tick_.Run(settings_));
  EXPECT_EQ(tick_.Label(), kLabelNoAccount);
  EXPECT_TRUE(server_.Seen().empty());
  settings_.appKey = kKey;
  client_.ClearParam();  // another request holds the client
  EXPECT_FALSE(tick_.Run(settings_));
  EXPECT_TRUE(server_.Seen().empty());
}

// An order whose document cannot be read comes back the same at every fetch: it is refused to
// the platform with the reason, once, and the other orders and the payments go on, at this tick
// and at every later one, though the platform goes on listing it.
TEST_F(PollingTickTest, AnOrderThatCannotBeReadIsRefusedOnceAndTheRestGoesOn) {
  struct Case {
    const char* id;
    const char* member;
    nlohmann::json value;
    const char* reason;
  };
  const std::vector<Case> cases = {
      {"X1", "pscount", {1, 2}, R"(order member "pscount" is array, not a whole number)"},
      {"X2", "list", "broken", nullptr},  // a member missing: below
      {"X3", "type", "dine-in", R"(order member "type" is not a whole number: "dine-in")"},
  };
  for (const Case& c : cases) {
    nlohmann::json order = Order(c.id);
    order[c.member] = c.value;
    if (c.reason == nullptr) order.erase("cust");
    server_.Book().AddOrder(order);
  }
  server_.Book().AddOrder(Order("20261213000125"));
  server_.Book().AddPayment(Payment("P2", 2));
  for (int tick = 0; tick < 3; ++tick) {
    ASSERT_TRUE(tick_.Run(settings_));
    EXPECT_EQ(tick_.Label(), "收到订单1 付款1笔") << LogText();
  }
  EXPECT_EQ(DeskCodes(), (std::vector<std::string>{"DC", "DCJZ"}));
  const auto records = Records();
  ASSERT_EQ(records["confirms"].size(), 4u) << records.dump();
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].id);
    const auto& confirm = records["confirms"][i];
    EXPECT_EQ(confirm["id"], cases[i].id);
    EXPECT_EQ(confirm["state"], "-1");
    const std::string reason =
        cases[i].reason ? cases[i].reason : R"(order member "cust" is missing)";
    EXPECT_EQ(confirm["info"], "订单无法读取：" + reason);
  }
  EXPECT_EQ(records["confirms"][3]["id"], "20261213000125");
  EXPECT_EQ(records["confirms"][3]["state"], "2");
  EXPECT_EQ(records["cash"].size(), 1u);
  EXPECT_EQ(records["pendingOrders"].size(), 3u) << "still listed by the platform";
  // Fetched and logged once each.
  int fetches = 0;
  for (const auto& seen : server_.Seen()) fetches += seen.word == "do_get_order";
  EXPECT_EQ(fetches, 4);
  const std::string log = LogText();
  for (const Case& c : cases) {
    const std::string line = std::string("订单无法读取，已拒绝...") + c.id;
    EXPECT_NE(log.find(line), std::string::npos) << log;
    EXPECT_EQ(log.find(line), log.rfind(line)) << log;
  }
  EXPECT_EQ(log.find("异常"), std::string::npos) << log;
}

// An answer that holds no order may be a passing fault of the platform: the order is not refused,
// the tick stops as a fault and asks again next time.
TEST_F(PollingTickTest, AnOrderAnswerThatHoldsNoOrderStopsTheTickAsAFault) {
  server_.Book().AddOrder(Order("X1"));
  server_.SetAnswer("do_get_order", "<html>502 Bad Gateway</html>");
  ASSERT_TRUE(tick_.Run(settings_));
  EXPECT_EQ(tick_.Label(), kLabelFault);
  EXPECT_NE(LogText().find("2 异常：订单读取失败 X1"), std::string::npos) << LogText();
  EXPECT_TRUE(DeskCodes().empty());
  EXPECT_TRUE(Records()["confirms"].empty());
  server_.SetAnswer("do_get_order", "");
  ASSERT_TRUE(tick_.Run(settings_));
  EXPECT_EQ(DeskCodes(), (std::vector<std::string>{"DC"}));
}

// Hundreds of payment requests in states the bridge does not know write a few lines a tick.
TEST_F(PollingTickTest, ManyUnknownPaymentRequestsWriteAFewLinesAndACount) {
  nlohmann::json payments = nlohmann::json::array();
  for (int i = 0; i < 50; ++i) payments.push_back(Payment("P" + std::to_string(i), 7));
  server_.Book().AddPayments(payments);
  ASSERT_TRUE(tick_.Run(settings_));
  ASSERT_TRUE(tick_.Run(settings_));
  const std::string log = LogText();
  std::size_t lines = 0;
  for (std::size_t at = 0; (at = log.find("未知账单请求...7", at)) != std::string::npos; ++at) {
    ++lines;
  }
  EXPECT_EQ(lines, 2u * store::CappedLog::kLines);
  EXPECT_NE(log.find("未知账单请求: 40 more lines like these left out of the log"),
            std::string::npos);
}

}  // namespace
}  // namespace orvanta::shoplink::client
