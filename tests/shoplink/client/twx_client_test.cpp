// The client against platform-sim on loopback: real HTTP, the platform's own signature check.
#include "shoplink/client/twx_client.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform_server.h"
#include "request_check.h"
#include "shoplink/store/capped_log.h"
#include "shoplink/support/menu_fixture.h"
#include "shoplink/support/store_fixture.h"

namespace orvanta::shoplink::client {
namespace {

// The platform simulator gets the same store id and key, and it checks every signature with that
// key. A request signed with any other key lands in its "refused" records.
constexpr char kStore[] = "S0001";
constexpr char kKey[] = "s3cret-k3y";

// One order as the platform lists it, with a single dish line. The table defaults to A01, which
// the first test expects stored as table id 0101.
nlohmann::json Order(const std::string& id, const std::string& table = "A01") {
  return {{"id", id},
          {"cust", "o6_x"},
          {"phone", "138"},
          {"addr", ""},
          {"type", 0},
          {"table", table},
          {"pscount", "2"},
          {"time", "2026-12-13 12:05:00"},
          {"cfmcode", "005"},
          {"cfmuser", "陈静"},
          {"memo", "少辣"},
          {"state", 1},
          {"list",
           {{{"refid", "01001"},
             {"name", "宫保鸡丁"},
             {"price", "38"},
             {"qty", "1"},
             {"unit", "份"},
             {"memo", ""},
             {"amt", "38"}}}}};
}

class TWXClientTest : public testing::StoreFixture {
 protected:
  TWXClientTest() {
    // Start comes before SetAccess because the URL is built from Port(), which is read only after
    // the server is running.
    server_.Start();
    client_.SetAccess({.apiUrl = "http://127.0.0.1:" + std::to_string(server_.Port()) + "/Api/",
                       .key = kKey,
                       .shopId = kStore});
    // A fixed nonce makes the signed query predictable. ConfirmRequestBytes checks nonce=4242.
    client_.SetNonce([] { return 4242u; });
    // Messages the client would show are collected, so tests can check that broken answers show
    // nothing and a refused confirmation shows once.
    client_.SetShowMessage([this](const std::string& text) { shown_.push_back(text); });
    // Shorter limits keep time-out tests quick. A 3000 ms slow answer must be cut by the 1500 ms
    // total limit, well before the 2800 ms bound that test checks.
    HttpLimits limits = client_.Limits();
    limits.total = std::chrono::milliseconds(1500);
    limits.connect = std::chrono::milliseconds(1000);
    client_.SetLimits(limits);
  }

  // Changes one part of the client's access.
  void ChangeAccess(const std::function<void(PlatformAccess&)>& change) {
    // Copies the whole current access, changes one part and sets it back, so every other part
    // stays as the constructor set it.
    PlatformAccess access = client_.Access();
    change(access);
    client_.SetAccess(access);
  }
  // The query of a request the platform saw.
  static platform_sim::Fields QueryOf(const platform_sim::SeenRequest& seen) {
    // Decodes everything after the first '?'. With no '?', find gives npos, npos + 1 wraps to 0,
    // and the whole target is decoded.
    return platform_sim::DecodeForm(seen.target.substr(seen.target.find('?') + 1));
  }

  const platform_sim::SeenRequest& Last() {
    // Keeps the copy in seen_ so the returned reference outlives the call. Call it only after at
    // least one request, since back() needs a non-empty deque.
    seen_ = server_.Seen();
    return seen_.back();
  }
  platform_sim::Fields LastQuery() {
    const std::string target = Last().target;
    return platform_sim::DecodeForm(target.substr(target.find('?') + 1));
  }

  platform_sim::PlatformServer server_{{"127.0.0.1", 0, kStore, kKey, false}};
  // The client's clock returns the fixture's now_. That fixes the query timestamp (20261213093000)
  // and the log time (2026-12-13 09:30:00) the tests compare against.
  TWXClient client_{Store().Log(), [this] { return now_; }};
  std::vector<std::string> shown_;
  std::deque<platform_sim::SeenRequest> seen_;
  testing::MenuFixture menu_;
};

TEST_F(TWXClientTest, FetchesListedOrdersAndStoresThem) {
  server_.Book().AddOrders(
      nlohmann::json::array({Order("20261213000125"), Order("20261213000126")}));
  // iwxGetOrderList returns how many elements the list answer held. iwxGetOrder then fetches one
  // order and stores it, giving one ORDERFORM row whose table A01 maps to 0101 through the menu
  // fixture's tables.
  ASSERT_EQ(client_.iwxGetOrderList(), 2);
  EXPECT_EQ(client_.Orders(), (std::vector<std::string>{"20261213000125", "20261213000126"}));
  EXPECT_TRUE(server_.Book().Records()["refused"].empty());

  bridge::TO2Order* order =
      client_.iwxGetOrder("20261213000126", Store(), menu_.menu, menu_.tables);
  ASSERT_NE(order, nullptr);
  EXPECT_EQ(order->FOrderID, "20261213000126");
  EXPECT_EQ(order->FtableId, "0101");
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM ORDERFORM"), "1");
  EXPECT_EQ(platform_sim::FieldValue(LastQuery(), "id"), "20261213000126");
  // Each request must give the client back, or the next caller would wait for the busy time-out.
  EXPECT_FALSE(client_.FisBusy());
}

TEST_F(TWXClientTest, ConfirmRequestBytes) {
  bridge::TO2Order order;
  order.FOrderID = "1025";
  client_.iwxConfirmOrder(order, 2, "", "桌 A01 & 2=好+");
  const auto& seen = Last();
  EXPECT_EQ(seen.word, "do_confirm");
  // The signed items travel in the query. hint, which holds a blank, '&', '=' and '+', goes in the
  // body, UTF-8 percent-encoded, and is not signed.
  EXPECT_EQ(seen.contentType, "application/x-www-form-urlencoded;charset=utf-8");
  // Sorted items, msg_sign last; no bzid, no empty info.
  EXPECT_EQ(seen.target.substr(0, seen.target.find("&msg_sign=")),
            "/Api/do_confirm?id=1025&msid=S0001&nonce=4242&signtype=sha1&state=2"
            "&timestamp=20261213093000");
  EXPECT_EQ(seen.target.find("bzid"), std::string::npos);
  EXPECT_EQ(seen.body, "hint=%E6%A1%8C%20A01%20%26%202%3D%E5%A5%BD%2B");
  // Records() holds what the platform accepted after checking the signature, so one confirm here
  // also proves the signature matched.
  const auto confirms = server_.Book().Records()["confirms"];
  ASSERT_EQ(confirms.size(), 1u);
  EXPECT_EQ(confirms[0]["hint"], "桌 A01 & 2=好+");
  EXPECT_EQ(confirms[0]["state"], "2");
}

TEST_F(TWXClientTest, QueryValueWithBlankAndChineseIsSignedUnencodedAndSentEncoded) {
  client_.ClearParam();
  client_.AddParam("gdsid", "宫保 鸡丁");
  client_.iwxPost("do_upload_pic");
  const std::string target = Last().target;
  // The query carries the GBK bytes with '+' for the blank. The empty refused list shows the
  // signature was made over the unencoded value.
  EXPECT_NE(target.find("gdsid=%B9%AC%B1%A3+%BC%A6%B6%A1&"), std::string::npos) << target;
  EXPECT_TRUE(server_.Book().Records()["refused"].empty()) << server_.Book().Records().dump();
}

TEST_F(TWXClientTest, WrongKeyIsRefusedByThePlatform) {
  server_.Book().AddOrder(Order("1"));
  ChangeAccess([](PlatformAccess& access) { access.key = "not-the-key"; });
  EXPECT_EQ(client_.iwxGetOrderList(), 0);
  const auto refused = server_.Book().Records()["refused"];
  ASSERT_EQ(refused.size(), 1u);
  // Only one refusal is recorded: the failed list request stops the call, and no order fetch
  // follows.
  EXPECT_EQ(refused[0]["why"], "wrong signature");
}

TEST_F(TWXClientTest, BrokenAnswersCountAsNothing) {
  server_.Book().AddOrder(Order("1"));
  server_.Book().AddPayments(nlohmann::json{{"id", "P1"},
                                            {"doid", "1"},
                                            {"state", 0},
                                            {"table", "0101"},
                                            {"type", "wx"},
                                            {"time", "2026-12-13 13:10:00"}});
  // Each mode is set with 4, the number of requests one loop pass makes. The platform answers
  // normally again afterwards, which the calls after the loop rely on.
  for (const char* mode : {"fail", "garbage", "empty"}) {
    server_.SetFault(mode, 4, 0);
    EXPECT_EQ(client_.iwxGetNotify(), 0) << mode;
    EXPECT_EQ(client_.iwxGetOrderList(), 0) << mode;
    EXPECT_EQ(client_.iwxGetCashRequest(Store()), 0) << mode;
    client_.iwxConfirmNewOrder("1", 1, "005", "A01");
    EXPECT_TRUE(shown_.empty()) << mode;
    EXPECT_FALSE(client_.FisBusy());
  }
  // A failed request is logged with the fixed clock time, the request word and the HTTP status.
  EXPECT_NE(LogText().find("2026-12-13 09:30:00 do_get_list, HTTP 500"), std::string::npos)
      << LogText();
  // Once the platform answers again, everything is there.
  EXPECT_EQ(client_.iwxGetOrderList(), 1);
  // The same order and payment come through once faults stop, so nothing was lost or half stored
  // during the broken answers.
  EXPECT_EQ(client_.iwxGetCashRequest(Store()), 1);
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM PAYFORM"), "1");
}

// How many lines of the log hold `text`.
std::size_t LinesWith(const std::string& log, const std::string& text) {
  std::size_t lines = 0;
  // Counts non-overlapping matches by skipping past each one. This equals a line count as long as
  // the text appears at most once on a line.
  for (std::size_t at = 0; (at = log.find(text, at)) != std::string::npos; at += text.size()) {
    ++lines;
  }
  return lines;
}

// One answer listing thousands of broken elements writes a few lines and a count, not a line
// each: an order list of zeros, and an order whose lines name dishes the menu does not know.
TEST_F(TWXClientTest, AnAnswerOfManyBrokenElementsWritesAFewLinesAndACount) {
  // Five thousand zeros are elements without an id. The call still returns the element count while
  // Orders() stays empty.
  constexpr int kElements = 5000;
  std::string zeros = R"({"status":1,"list":[0)";
  for (int i = 1; i < kElements; ++i) zeros += ",0";
  server_.SetAnswer("do_get_list", zeros + "]}");
  EXPECT_EQ(client_.iwxGetOrderList(), kElements);
  EXPECT_TRUE(client_.Orders().empty());
  std::string log = LogText();
  EXPECT_EQ(LinesWith(log, "order list: an element without an order id is left out"),
            static_cast<std::size_t>(store::CappedLog::kLines));
  // 4990 is 5000 elements minus the kLines lines written for them: one count line replaces the
  // rest.
  EXPECT_NE(log.find("order list: 4990 more lines like these left out of the log"),
            std::string::npos)
      << log.substr(0, 2000);
  // The next answer gets its lines again.
  EXPECT_EQ(client_.iwxGetOrderList(), kElements);
  // The cap is per answer, so the second answer writes its own lines and its own count line,
  // making two in all.
  EXPECT_EQ(LinesWith(LogText(), "more lines like these left out of the log"), 2u);

  nlohmann::json order = Order("20261213000127");
  for (int i = 0; i < 999; ++i) order["list"].push_back(order["list"][0]);
  // 1000 lines whose refids X0 to X999 are not on the menu. All 1000 are stored, only kLines are
  // logged, and 990 = 1000 − kLines are counted.
  for (int i = 0; i < 1000; ++i) order["list"][i]["refid"] = "X" + std::to_string(i);
  server_.Book().AddOrder(order);
  ASSERT_NE(client_.iwxGetOrder("20261213000127", Store(), menu_.menu, menu_.tables), nullptr);
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM ORDERITEMS"), "1000") << "every line is kept";
  log = LogText();
  EXPECT_EQ(LinesWith(log, "\" is not on the menu"),
            static_cast<std::size_t>(store::CappedLog::kLines));
  EXPECT_NE(log.find("order 20261213000127: 990 more lines like these left out of the log"),
            std::string::npos);
}

TEST_F(TWXClientTest, SlowPlatformIsCutOffByTheTimeOut) {
  // The slow fault delays the answer 3000 ms, against the 1500 ms total limit set in the
  // constructor.
  server_.SetFault("slow", 1, 3000);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(client_.iwxGetOrderList(), 0);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2800));
  EXPECT_NE(LogText().find("do_get_list, "), std::string::npos);
}

TEST_F(TWXClientTest, UnreachablePlatformIsLogged) {
  // With no platform reachable at this URL, both calls give empty results. Each failure is logged
  // under its request word.
  ChangeAccess([](PlatformAccess& access) { access.apiUrl = "http://127.0.0.1:1/Api/"; });
  EXPECT_EQ(client_.iwxGetOrderList(), 0);
  EXPECT_EQ(client_.iwxPostCash("P1", "0101"), "");
  EXPECT_NE(LogText().find("cash_post_cash, "), std::string::npos);
}

TEST_F(TWXClientTest, RefusedNewOrderConfirmationIsShown) {
  // do_confirm_new of an order the platform answers with status 0 through a wrong key.
  ChangeAccess([](PlatformAccess& access) { access.key = "wrong"; });
  // A wrong key makes the platform answer status 0, and its reason is shown after a fixed prefix.
  client_.iwxConfirmNewOrder("1", 1, "005", "A01");
  ASSERT_EQ(shown_.size(), 1u);
  EXPECT_EQ(shown_[0], "签名错误：wrong signature");
}

TEST_F(TWXClientTest, BusyClientRefusesAnotherRequestAfterItsWait) {
  // The wait is 31 rounds of 100 ms; the test waits a moment only.
  EXPECT_EQ(client_.BusyTimeout(), 31 * std::chrono::milliseconds(100));
  // A 1 ms wait keeps the test quick. The default is the 3.1 s checked above.
  client_.SetBusyTimeout(std::chrono::milliseconds(1));
  client_.ClearParam();
  client_.AddParam("id", "1");  // a request under way
  EXPECT_TRUE(client_.FisBusy());
  // ClearParam while another request is under way waits the busy time-out, then throws
  // ClientBusyError with the busy text.
  try {
    client_.ClearParam();
    FAIL() << "no error";
  } catch (const ClientBusyError& e) {
    EXPECT_STREQ(e.what(), "！,请稍后再试！");
  }
  // Only the post ends the request begun by AddParam; ClearParam works again afterwards.
  client_.iwxPost("msg_notify");  // the first request ends and gives the client back
  EXPECT_FALSE(client_.FisBusy());
  EXPECT_NO_THROW(client_.ClearParam());
}

// A second caller waits while the first builds and posts its request, then gets the client: the
// platform sees both requests whole, one after the other.
TEST_F(TWXClientTest, TwoCallersAreServedOneAfterTheOther) {
  // Long enough that the second caller never gives up, however slow the machine.
  client_.SetBusyTimeout(std::chrono::minutes(10));
  client_.ClearParam();
  client_.AddParam("id", "first");
  // The second thread starts a request while the first is still under way, so it must wait. The
  // main thread spins until WaitingCallers() shows the wait has begun, and only then posts. The
  // seen order then proves the second caller got the client only after the first post.
  std::thread second([this] {
    client_.ClearParam();
    client_.AddParam("id", "second");
    client_.iwxPost("do_get_order");
  });
  while (client_.WaitingCallers() == 0) std::this_thread::yield();
  EXPECT_TRUE(client_.FisBusy());
  client_.iwxPost("do_get_order");
  second.join();
  seen_ = server_.Seen();
  ASSERT_EQ(seen_.size(), 2u);
  EXPECT_EQ(platform_sim::FieldValue(QueryOf(seen_[0]), "id"), "first");
  EXPECT_EQ(platform_sim::FieldValue(QueryOf(seen_[1]), "id"), "second");
  // The waiting count goes back to 0 once the second caller is served.
  EXPECT_EQ(client_.WaitingCallers(), 0);
  EXPECT_FALSE(client_.FisBusy());
}

// A caller that waits longer than the time-out gets the busy message; the first request goes on
// and gives the client back.
TEST_F(TWXClientTest, ACallerWaitingTooLongGetsTheBusyMessage) {
  client_.SetBusyTimeout(std::chrono::milliseconds(10));
  client_.ClearParam();
  client_.AddParam("id", "first");
  std::string refusal;
  // The thread is joined before the first request is posted, so its refusal can come only from the
  // 10 ms wait running out while the client is busy.
  std::thread second([&] {
    try {
      client_.ClearParam();
    } catch (const ClientBusyError& e) {
      refusal = e.what();
    }
  });
  second.join();
  EXPECT_EQ(refusal, "！,请稍后再试！");
  // The refusal leaves the first request untouched: it is still under way, posts alone, and the
  // platform sees only "first".
  EXPECT_TRUE(client_.FisBusy());
  client_.iwxPost("do_get_order");
  EXPECT_FALSE(client_.FisBusy());
  ASSERT_EQ(server_.Seen().size(), 1u);
  EXPECT_EQ(platform_sim::FieldValue(QueryOf(server_.Seen().front()), "id"), "first");
}

TEST_F(TWXClientTest, DebugLogNeverHoldsTheKey) {
  ChangeAccess([](PlatformAccess& access) { access.debugLog = true; });
  server_.Book().AddOrder(Order("1"));
  client_.iwxGetOrderList();
  client_.iwxPostBill("P1", "1", "{\"bill\":[]}");
  const std::string log = LogText();
  EXPECT_NE(log.find("do_get_list"), std::string::npos);
  EXPECT_NE(log.find("msg_sign="), std::string::npos);
  EXPECT_NE(log.find("data={\"bill\":[]}"), std::string::npos) << log;
  // The debug log shows the word, the query with msg_sign and the body, but not the key, which
  // goes only into the signing text.
  EXPECT_EQ(log.find(kKey), std::string::npos);
}

TEST_F(TWXClientTest, UploadsAPicture) {
  const auto file = folder_.Path() / "pic.jpg";
  // The file holds 13 bytes (2 escaped bytes, then " jpeg bytes"). That size appears in the body
  // after the file name.
  std::ofstream(file, std::ios::binary) << "\xFF\xD8 jpeg bytes";
  EXPECT_TRUE(client_.iwxUploadImage("01001", file));
  EXPECT_EQ(Last().word, "do_upload_pic");
  EXPECT_NE(Last().contentType.find("multipart/form-data; boundary="), std::string::npos);
  EXPECT_NE(Last().body.find("file;filename=01001.jpg;13\n"), std::string::npos) << Last().body;
  // A missing file throws, and FisBusy then confirms the client was still given back.
  EXPECT_THROW(client_.iwxUploadImage("01001", folder_.Path() / "missing.jpg"), std::exception);
  EXPECT_FALSE(client_.FisBusy());
}

}  // namespace
}  // namespace orvanta::shoplink::client
