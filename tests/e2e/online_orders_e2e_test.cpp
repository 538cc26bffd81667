// Online orders reach frontdesk-sim's consumption book: shoplink, platform-sim and frontdesk-sim as
// real processes on the message bus. An online dine-in order opens its table and is booked, the
// bill shoplink returns to the platform is the one the front desk printed, and a paid online bill
// settles the table.
#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <map>
#include <thread>

#include <nlohmann/json.hpp>

#include "child_process.h"
#include "demo_home.h"
#include "platform/files.h"
#include "support/temp_folder.h"

namespace orvanta::e2e {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

std::string Bin(const char* name) { return std::string(ORVANTA_BIN) + "/" + name; }

class OnlineOrdersE2eTest : public ::testing::Test {
 protected:
  OnlineOrdersE2eTest() {
    std::filesystem::copy_file(home_ / "shoplink" / "vuveri.db", home_ / "vuveri.db");
  }

  void StartPlatform(const json& orders, const json& payments) {
    platform::WriteFileAtomically(folder_.Path() / "orders.json", orders.dump());
    platform::WriteFileAtomically(folder_.Path() / "payments.json", payments.dump());
    sim_ = std::make_unique<ChildProcess>(ChildOptions{
        {Bin("platform-sim"), "--port", "0", "--port-file", (folder_.Path() / "ps.port").string(),
         "--store", "S1", "--key", "K", "--orders", (folder_.Path() / "orders.json").string(),
         "--payments", (folder_.Path() / "payments.json").string()},
        {},
        folder_.Path() / "platform-sim.out",
        SIGKILL});
    for (int i = 0; i < 200 && !std::filesystem::exists(folder_.Path() / "ps.port"); ++i) {
      std::this_thread::sleep_for(50ms);
    }
    port_ = std::stoi(platform::ReadFile(folder_.Path() / "ps.port").value_or("0"));
    ASSERT_GT(port_, 0) << sim_->Output();
    // DCKT off: the dine-in order's DC opens the table by itself.
    std::ofstream(home_ / "radaru.ini", std::ios::binary)
        << "[REVUDAD]\r\nIWSTOREUID=S1\r\nIWAPPKEY=K\r\nDCKT=0\r\nIWAPIURL=http://127.0.0.1:"
        << port_ << "/Api/\r\n";
  }

  // frontdesk-sim starts shoplink with its handle, as the front desk starts it.
  // `tickMs`: shoplink's tick, when a test watches several.
  void StartFrontDesk(int tickMs = 0) {
    std::map<std::string, std::string> env = {{"ORVANTA_BUS", bus_.string()}};
    if (tickMs > 0) env["ORVANTA_SHOPLINK_TICK_MS"] = std::to_string(tickMs);
    desk_ = std::make_unique<ChildProcess>(
        ChildOptions{{Bin("frontdesk-sim"), "--home", home_.string(), "--gateway", Bin("shoplink"),
                      "--book", (folder_.Path() / "book.txt").string()},
                     env,
                     folder_.Path() / "frontdesk-sim.out",
                     SIGKILL});
  }

  json Records() {
    const RunResult r = RunProgram(
        {{"/usr/bin/curl", "-s", "http://127.0.0.1:" + std::to_string(port_) + "/admin/records"},
         {},
         folder_.Path() / ("curl" + std::to_string(++calls_) + ".out"),
         SIGKILL},
        5s);
    return json::parse(r.output, nullptr, false);
  }

  json WaitForRecords(const std::function<bool(const json&)>& done) {
    const auto end = std::chrono::steady_clock::now() + 30s;
    json records = Records();
    while (!(records.is_object() && done(records)) && std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(200ms);
      records = Records();
    }
    return records;
  }

  // SIGINT: frontdesk-sim closes shoplink with WM_CLOSE and writes its book.
  std::string StopAndReadBook() {
    desk_->Signal(SIGINT);
    EXPECT_TRUE(desk_->WaitFor(20s)) << desk_->Output();
    return platform::ReadFile(folder_.Path() / "book.txt").value_or("");
  }

  orvanta::testing::TempFolder folder_;
  const DemoHome demo_ = MakeDemoHome(folder_.Path());
  const std::filesystem::path home_ = demo_.home;
  const std::filesystem::path bus_ = demo_.bus;
  std::unique_ptr<ChildProcess> sim_, desk_;
  int port_ = 0;
  int calls_ = 0;
};

json Order(const std::string& id, int type, const std::string& table, const json& list) {
  return {{"id", id},
          {"cust", "guest"},
          {"phone", "13800000001"},
          {"addr", "幸福路88号"},
          {"type", type},
          {"table", table},
          {"pscount", "3"},
          {"time", "2026-12-13 12:05:00"},
          {"cfmcode", "005"},
          {"cfmuser", "陈静"},
          {"memo", ""},
          {"state", 1},
          {"list", list}};
}

json Line(const char* code, const char* name, const char* price, const char* qty,
          const char* unit) {
  return {{"refid", code}, {"name", name}, {"price", price}, {"qty", qty},
          {"unit", unit},  {"memo", ""},   {"amt", ""}};
}

TEST_F(OnlineOrdersE2eTest, OrdersAreBookedAndTheBillGoesBack) {
  StartPlatform(json::array({Order("20261213000901", 0, "A03",
                                   {Line("01002", "夫妻肺片", "32", "1", "例"),
                                    Line("02001", "宫保鸡丁", "38", "2", "份")})}),
                json{{"status", 1},
                     {"pyr", json::array({{{"id", "P1"},
                                           {"doid", "20261213000901"},
                                           {"state", 0},
                                           {"table", "0103"},
                                           {"type", "wx"},
                                           {"time", "2026-12-13 13:10:00"}}})}});
  StartFrontDesk();

  const json records = WaitForRecords(
      [](const json& r) { return r["pendingOrders"].empty() && r["pendingPayments"].empty(); });
  ASSERT_TRUE(records.is_object()) << desk_->Output();
  ASSERT_EQ(records["confirms"].size(), 1u) << records.dump() << desk_->Output();
  for (const json& confirm : records["confirms"]) {
    EXPECT_EQ(confirm["state"], "2");
    EXPECT_NE(confirm["hint"].get<std::string>().find("点菜成功"), std::string::npos)
        << confirm.dump() << desk_->Output();
  }
  // The bill shoplink read from the front desk's printed bill.
  ASSERT_EQ(records["bills"].size(), 1u) << records.dump();
  EXPECT_EQ(records["bills"][0]["state"], "1");
  const json bill = json::parse(records["bills"][0]["data"].get<std::string>(), nullptr, false);
  ASSERT_TRUE(bill.is_object()) << records["bills"][0].dump();
  EXPECT_EQ(bill["bill"], json::parse(R"([
      {"qty": "1", "name": "夫妻肺片", "amt": "32", "price": "32", "desc": "例"},
      {"qty": "2", "name": "宫保鸡丁", "amt": "76", "price": "38", "desc": "份"}])"));

  // The guest pays the whole bill online: the table is settled and its dishes gone.
  const json payment = {{"id", "P2"},      {"doid", "20261213000901"},
                        {"state", 2},      {"table", "0103"},
                        {"type", "wx"},    {"time", "2026-12-13 13:15:42"},
                        {"amt", "108"},    {"trid", "T1"},
                        {"payamt", "108"}, {"pay_wx", "108"}};
  const RunResult added =
      RunProgram({{"/usr/bin/curl", "-s", "-d", payment.dump(),
                   "http://127.0.0.1:" + std::to_string(port_) + "/admin/payments"},
                  {},
                  folder_.Path() / "curl-payment.out",
                  SIGKILL},
                 5s);
  ASSERT_EQ(added.exitCode, 0) << added.output;
  const json paid = WaitForRecords([](const json& r) { return !r["cash"].empty(); });
  ASSERT_EQ(paid["cash"].size(), 1u) << paid.dump() << desk_->Output();
  const std::string book = StopAndReadBook();
  EXPECT_NE(desk_->Output().find("结账成功"), std::string::npos) << desk_->Output();
  EXPECT_EQ(book.find("0103\t"), std::string::npos) << book;
}

// The front desk reads the settlement line by byte columns: a payment whose order id is Chinese
// settles its own table. A settlement the front desk refuses is not reported to the platform as
// paid, and is not sent again at every tick.
TEST_F(OnlineOrdersE2eTest, OnlyASettlementTheFrontDeskMadeIsReportedAsPaid) {
  StartPlatform(json::array({Order("20261213000902", 0, "A03",
                                   json::array({Line("01002", "夫妻肺片", "32", "1", "例")}))}),
                json::array());
  StartFrontDesk(500);
  const json placed = WaitForRecords([](const json& r) { return r["confirms"].size() == 1; });
  ASSERT_EQ(placed["confirms"].size(), 1u) << placed.dump() << desk_->Output();

  const auto payment = [](const char* id, const char* doid, const char* table) {
    return json{{"id", id},       {"doid", doid}, {"state", 2},
                {"table", table}, {"type", "wx"}, {"time", "2026-12-13 13:15:42"},
                {"amt", "32"},    {"trid", "T1"}, {"payamt", "32"},
                {"pay_wx", "32"}};
  };
  const json payments =
      json::array({payment("P7", "单号甲乙", "0103"), payment("P8", "单号丙丁", "0102")});
  const RunResult added =
      RunProgram({{"/usr/bin/curl", "-s", "-d", payments.dump(),
                   "http://127.0.0.1:" + std::to_string(port_) + "/admin/payments"},
                  {},
                  folder_.Path() / "curl-payments.out",
                  SIGKILL},
                 5s);
  ASSERT_EQ(added.exitCode, 0) << added.output;
  const json paid = WaitForRecords([](const json& r) { return !r["cash"].empty(); });
  ASSERT_EQ(paid["cash"].size(), 1u) << paid.dump() << desk_->Output();
  EXPECT_EQ(paid["cash"][0]["id"], "P7");
  // A few more ticks: the refused payment is still listed by the platform, and stays unreported.
  std::this_thread::sleep_for(3s);
  const json later = Records();
  ASSERT_EQ(later["cash"].size(), 1u) << later.dump();
  const std::string book = StopAndReadBook();
  const std::string output = desk_->Output();
  EXPECT_EQ(book.find("0103\t"), std::string::npos) << "table 0103 is settled\n" << book;
  std::size_t sent = 0;
  for (std::size_t at = 0; (at = output.find("    | 单号丙丁", at)) != std::string::npos; ++at) {
    ++sent;
  }
  EXPECT_EQ(sent, 1u) << output;
  EXPECT_NE(output.find("结账失败：桌台[A02]未开台"), std::string::npos) << output;
  EXPECT_NE(output.find("1笔付款未结账！"), std::string::npos) << output;
}

}  // namespace
}  // namespace orvanta::e2e
