// shoplink and platform-sim as real processes: an online order placed on the platform reaches the
// front desk (played here over the message bus), its confirmation, bill and payment go back.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "e2e/child_process.h"
#include "platform/files.h"
#include "platform/message_bus.h"
#include "support/gbk.h"
#include "support/temp_folder.h"
#include "text/codec.h"

namespace orvanta::shoplink {
namespace {

using namespace std::chrono_literals;
using orvanta::testing::G;

constexpr std::int64_t kDeskHandle = 7654321;

std::string Bin(const char* name) { return std::string(ORVANTA_BIN) + "/" + name; }

// A front desk on the bus: answers each command file by its first word and records them.
class BusFrontDesk {
 public:
  BusFrontDesk(std::filesystem::path home, std::filesystem::path bus)
      : home_(std::move(home)), bus_(std::move(bus)), endpoint_(kDeskHandle, bus_) {
    thread_ = std::thread([this] { Serve(); });
  }
  ~BusFrontDesk() {
    stop_ = true;
    thread_.join();
  }
  std::vector<std::string> Seen() {
    std::lock_guard lock(mutex_);
    return seen_;
  }
  std::int64_t Announced() const { return announced_.load(); }

 private:
  void Serve() {
    while (!stop_) {
      auto m = endpoint_.Receive(100ms);
      if (!m || m->msg != platform::kMsgExchange) continue;
      if (m->lParam != 1) {
        announced_ = m->lParam;  // shoplink's handle
        continue;
      }
      const auto t = platform::ReadFile(home_ / "txt" / "T1.txt").value_or("");
      const std::string code = t.substr(0, t.find(' '));
      std::string r;
      if (code == "KT") r = "KT   0000\r\n" + G("开台成功") + "\r\n";
      if (code == "DC") r = "DC   0000\r\n" + G("下单成功") + "\r\n";
      if (code == "ZDCX")
        r = "ZDCX 0000\r\n" + G("桌号:0103  合计:64") + "\r\n" +
            G("夫妻肺片            2例    ⊙  32") + "\r\n";
      if (code == "DCJZ") r = "DCJZ 0000\r\n" + G("结账成功") + "\r\n";
      platform::WriteFileAtomically(home_ / "txt" / "R1.txt", r);
      {
        std::lock_guard lock(mutex_);
        seen_.push_back(t);
      }
      platform::PostBusMessage(announced_.load(), {platform::kMsgExchange, 0, 0}, bus_);
    }
  }

  std::filesystem::path home_, bus_;
  platform::BusEndpoint endpoint_;
  std::atomic<bool> stop_{false};
  std::atomic<std::int64_t> announced_{0};
  std::mutex mutex_;
  std::vector<std::string> seen_;
  std::thread thread_;
};

class OnlineBridgeE2E : public ::testing::Test {
 protected:
  OnlineBridgeE2E() {
    std::filesystem::create_directories(bus_);
    std::filesystem::permissions(bus_, std::filesystem::perms::owner_all);
    std::filesystem::copy(std::string(ORVANTA_SOURCE) + "/examples/demo", home_,
                          std::filesystem::copy_options::recursive);
    std::filesystem::copy_file(home_ / "shoplink" / "vuveri.db", home_ / "vuveri.db");
    sim_ = std::make_unique<e2e::ChildProcess>(e2e::ChildOptions{
        {Bin("platform-sim"), "--port", "0", "--port-file", (home_ / "ps.port").string(), "--store",
         "S1", "--key", "K", "--orders", (home_ / "shoplink" / "order-dinein.json").string(),
         "--payments", (home_ / "shoplink" / "payments.json").string()},
        {},
        folder_.Path() / "platform-sim.out",
        SIGKILL});
    for (int i = 0; i < 100 && !std::filesystem::exists(home_ / "ps.port"); ++i) {
      std::this_thread::sleep_for(50ms);
    }
    port_ = std::stoi(platform::ReadFile(home_ / "ps.port").value_or("0"));
    std::ofstream(home_ / "radaru.ini", std::ios::binary)
        << "[REVUDAD]\r\nIWSTOREUID=S1\r\nIWAPPKEY=K\r\nDCKT=1\r\nIWAPIURL=http://127.0.0.1:"
        << port_ << "/Api/\r\n";
  }

  // `windows`: with its status window and main window, on Qt's minimal platform (a display
  // without a screen); else headless.
  // `tickMs`: a shorter polling tick than the program's ten seconds (0: the program's).
  std::unique_ptr<e2e::ChildProcess> StartShoplink(std::vector<std::string> extra,
                                                   bool windows = false, int tickMs = 0) {
    std::vector<std::string> argv = {Bin("shoplink")};
    argv.insert(argv.end(), extra.begin(), extra.end());
    argv.insert(argv.end(), {"--home", home_.string()});
    std::map<std::string, std::string> env = {{"ORVANTA_BUS", bus_.string()}};
    if (tickMs > 0) env["ORVANTA_SHOPLINK_TICK_MS"] = std::to_string(tickMs);
    if (windows) {
      env["QT_QPA_PLATFORM"] = "minimal";
    } else {
      argv.push_back("--headless");
    }
    return std::make_unique<e2e::ChildProcess>(
        e2e::ChildOptions{argv, env, folder_.Path() / "shoplink.out", SIGKILL});
  }

  // Adds orders to the platform (an object or an array), as JSON.
  void AddOrders(const nlohmann::json& orders) {
    const auto file = folder_.Path() / "orders.json";
    platform::WriteFileAtomically(file, orders.dump());
    e2e::RunProgram(
        {{"/usr/bin/curl", "-s", "-H", "Content-Type: application/json", "--data-binary",
          "@" + file.string(), "http://127.0.0.1:" + std::to_string(port_) + "/admin/orders"},
         {},
         folder_.Path() / "post.out",
         SIGKILL},
        5s);
  }
  nlohmann::json DemoOrder(const std::string& id) {
    auto order = nlohmann::json::parse(
        platform::ReadFile(home_ / "shoplink" / "order-dinein.json").value_or("{}"));
    order["id"] = id;
    return order;
  }
  std::string LogText() {
    std::string log;
    for (const auto& entry : std::filesystem::directory_iterator(home_ / "log")) {
      log += text::GbkToUtf8(platform::ReadFile(entry.path()).value_or(""));
    }
    return log;
  }

  // An order, a bill and a payment through the front desk, then WM_CLOSE.
  void OrderBillAndPayment(bool windows);

  nlohmann::json Records() {
    e2e::RunResult r = e2e::RunProgram(
        {{"/usr/bin/curl", "-s", "http://127.0.0.1:" + std::to_string(port_) + "/admin/records"},
         {},
         folder_.Path() / ("curl" + std::to_string(++calls_) + ".out"),
         SIGKILL},
        5s);
    return nlohmann::json::parse(r.output, nullptr, false);
  }

  // Waits until `done` holds for the platform's records, at most `timeout`.
  template <typename Done>
  nlohmann::json WaitForRecords(Done done, std::chrono::seconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    nlohmann::json records = Records();
    while (!done(records) && std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(200ms);
      records = Records();
    }
    return records;
  }

  orvanta::testing::TempFolder folder_;
  std::filesystem::path home_ = folder_.Path() / "home";
  std::filesystem::path bus_ = folder_.Path() / "bus";
  std::unique_ptr<e2e::ChildProcess> sim_;
  int port_ = 0;
  int calls_ = 0;
};

void OnlineBridgeE2E::OrderBillAndPayment(bool windows) {
  BusFrontDesk desk(home_, bus_);
  auto shoplink = StartShoplink({std::to_string(kDeskHandle)}, windows);
  const auto records = WaitForRecords(
      [](const nlohmann::json& r) {
        return r.is_object() && r["pendingOrders"].empty() && r["pendingPayments"].empty();
      },
      15s);
  ASSERT_TRUE(records.is_object()) << shoplink->Output();
  EXPECT_EQ(desk.Announced(), shoplink->Pid());
  ASSERT_EQ(records["confirms"].size(), 1u) << records.dump() << shoplink->Output();
  EXPECT_EQ(records["confirms"][0]["state"], "2");
  EXPECT_EQ(records["confirms"][0]["hint"], "下单成功");
  ASSERT_EQ(records["bills"].size(), 1u);
  EXPECT_EQ(records["bills"][0]["state"], "1");
  EXPECT_NE(records["bills"][0]["data"].get<std::string>().find("夫妻肺片"), std::string::npos);
  ASSERT_EQ(records["cash"].size(), 1u);
  EXPECT_EQ(records["cash"][0]["id"], "P20261213002");
  std::vector<std::string> codes;
  for (const auto& t : desk.Seen()) codes.push_back(t.substr(0, t.find(' ')));
  EXPECT_EQ(codes, (std::vector<std::string>{"KT", "DC", "ZDCX", "DCJZ"}));

  // WM_CLOSE ends it in order.
  platform::PostBusMessage(shoplink->Pid(), {platform::kMsgClose, 0, 0}, bus_);
  EXPECT_TRUE(shoplink->WaitFor(5s)) << shoplink->Output();
  EXPECT_EQ(shoplink->Finish(), 0);
  EXPECT_NE(LogText().find("　关闭! 17001"), std::string::npos) << "ended in order";
}

TEST_F(OnlineBridgeE2E, OrderBillAndPaymentThroughTheFrontDesk) { OrderBillAndPayment(false); }

// The same with the windows: the polling runs from the status window's timer, the main window
// takes the front desk's answers and WM_CLOSE from the bus.
TEST_F(OnlineBridgeE2E, OrderBillAndPaymentWithTheWindows) { OrderBillAndPayment(true); }

TEST_F(OnlineBridgeE2E, KilledAndRestartedNeverPlacesAnOrderTwice) {
  BusFrontDesk desk(home_, bus_);
  {
    auto shoplink = StartShoplink({std::to_string(kDeskHandle)});
    WaitForRecords([](const nlohmann::json& r) { return r.is_object() && !r["confirms"].empty(); },
                   15s);
    shoplink->Signal(SIGKILL);
    shoplink->Finish();
  }
  // The platform delivers the same order again; a restarted shoplink confirms it only.
  const std::string order = platform::ReadFile(home_ / "shoplink" / "order-dinein.json").value();
  e2e::RunProgram({{"/usr/bin/curl", "-s", "-d", order,
                    "http://127.0.0.1:" + std::to_string(port_) + "/admin/orders"},
                   {},
                   folder_.Path() / "post.out",
                   SIGKILL},
                  5s);
  auto shoplink = StartShoplink({std::to_string(kDeskHandle)});
  const auto records = WaitForRecords(
      [](const nlohmann::json& r) { return r.is_object() && r["confirms"].size() >= 2; }, 15s);
  ASSERT_GE(records["confirms"].size(), 2u) << shoplink->Output();
  int orders = 0;
  for (const auto& t : desk.Seen()) orders += t.starts_with("DC ") ? 1 : 0;
  EXPECT_EQ(orders, 1);
}

// Mistakes on the command line are named with the program's name, and nothing starts.
TEST_F(OnlineBridgeE2E, CommandLineMistakesAreNamed) {
  const std::string missing = (folder_.Path() / "missing").string();
  // A folder whose database cannot be opened (here a folder stands where the file belongs).
  const std::filesystem::path blocked = folder_.Path() / "blocked";
  std::filesystem::create_directories(blocked / "vuveri.db");
  struct Case {
    std::vector<std::string> args;
    int code;
    std::string firstLine;
  };
  int n = 0;
  for (const Case& c : {
           Case{{"--home", missing, "--headless"},
                1,
                "shoplink: the program folder " + missing + " does not exist"},
           Case{{"--bogus", "--headless"}, 2, "shoplink: unknown option --bogus"},
           Case{{"--home", blocked.string(), "--headless"},
                1,
                "shoplink: cannot open the database " + (blocked / "vuveri.db").string() +
                    ": unable to open database file"},
       }) {
    std::vector<std::string> argv = {Bin("shoplink")};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const e2e::RunResult run = e2e::RunProgram({argv,
                                                {{"ORVANTA_BUS", bus_.string()}},
                                                folder_.Path() / ("mistake" + std::to_string(++n)),
                                                SIGKILL},
                                               10s);
    EXPECT_EQ(run.exitCode, c.code) << run.output;
    EXPECT_EQ(run.output.substr(0, run.output.find('\n')), c.firstLine);
  }
  EXPECT_FALSE(std::filesystem::exists(missing));
}

// An order whose document cannot be read (its guests a list) listed before another: it is
// refused once with the reason, and the order after it, the bill and the payment go through,
// tick after tick while the platform keeps listing it.
TEST_F(OnlineBridgeE2E, AnUnreadableOrderIsRefusedOnceAndTheBridgeGoesOn) {
  nlohmann::json unreadable = DemoOrder("20261213000099");
  unreadable["pscount"] = {1, 2};
  AddOrders({unreadable, DemoOrder("20261213000126")});
  BusFrontDesk desk(home_, bus_);
  auto shoplink = StartShoplink({std::to_string(kDeskHandle)}, false, 200);
  const auto handled = [](const nlohmann::json& r) {
    if (!r.is_object() || !r["pendingPayments"].empty()) return false;
    return r["pendingOrders"] == nlohmann::json::array({"20261213000099"}) &&
           r["confirms"].size() == 3;
  };
  ASSERT_TRUE(handled(WaitForRecords(handled, 20s))) << Records().dump() << shoplink->Output();
  // More ticks while the platform keeps listing it: nothing more is said about it.
  std::this_thread::sleep_for(2s);
  const auto records = Records();
  ASSERT_EQ(records["confirms"].size(), 3u) << records.dump();
  std::map<std::string, std::string> states, infos;
  for (const auto& c : records["confirms"]) {
    const auto id = c["id"].get<std::string>();
    states[id] = c["state"].get<std::string>();
    infos[id] = c["info"].get<std::string>();
  }
  EXPECT_EQ(states["20261213000099"], "-1");
  EXPECT_EQ(infos["20261213000099"],
            R"(订单无法读取：order member "pscount" is array, not a whole number)");
  EXPECT_EQ(states["20261213000125"], "2");
  EXPECT_EQ(states["20261213000126"], "2");
  EXPECT_EQ(records["cash"].size(), 1u);
  EXPECT_EQ(records["bills"].size(), 1u);
  int orders = 0;
  for (const auto& t : desk.Seen()) orders += t.starts_with("DC ") ? 1 : 0;
  EXPECT_EQ(orders, 2);

  platform::PostBusMessage(shoplink->Pid(), {platform::kMsgClose, 0, 0}, bus_);
  EXPECT_TRUE(shoplink->WaitFor(5s)) << shoplink->Output();
  EXPECT_EQ(shoplink->Finish(), 0);
  const std::string log = LogText();
  const std::string refused = "订单无法读取，已拒绝...20261213000099";
  EXPECT_NE(log.find(refused), std::string::npos) << log;
  EXPECT_EQ(log.find(refused), log.rfind(refused)) << "logged once";
  EXPECT_EQ(log.find("异常"), std::string::npos) << log;
}

}  // namespace
}  // namespace orvanta::shoplink
