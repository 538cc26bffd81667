// shoplink-admin's order commands end to end: the real program on the demo restaurant against
// platform-sim as a real process. New orders listed, accepted and refused by the dialog's rules
// (a sold-out dish cannot be accepted, a dine-in order needs a table); stored orders searched,
// shown and printed; failures on standard error with exit code 1.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/child_process.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/local_time.h"
#include "shoplink/support/platform_process.h"
#include "support/temp_folder.h"

namespace orvanta::shoplink::cli {
namespace {

using shoplink::testing::NewOrder;
using shoplink::testing::PlatformProcess;

class OrderCommandsTest : public ::testing::Test {
 protected:
  OrderCommandsTest() {
    // Each test works on its own recursive copy of the demo restaurant, so the program's home is
    // writable and every test starts from the same files.
    std::filesystem::copy(std::filesystem::path(ORVANTA_SOURCE) / "examples" / "demo",
                          folder_.Path(), std::filesystem::copy_options::recursive);
    // By default the program talks to this test's platform-sim process; a test can call Settings
    // again to point it elsewhere.
    Settings(platform_.ApiUrl());
  }

  // Rewrites the whole settings file with CRLF line ends: store S1, key K1, default printer
  // kitchen and the given URL. APlatformThatIsNotThereIsNamed relies on this to swap in an
  // unreachable URL.
  void Settings(const std::string& apiUrl) {
    folder_.Write("radaru.ini",
                  "[REVUDAD]\r\nIWSTOREUID=S1\r\nIWAPPKEY=K1\r\nDefaultPrinter=kitchen\r\n"
                  "IWAPIURL=" +
                      apiUrl + "\r\n");
  }

  // Runs the real shoplink-admin with --home set to the temp folder, then the given arguments, and
  // stops it after 30 seconds. The result carries the exit code and the captured output.
  e2e::RunResult Admin(std::vector<std::string> args) {
    e2e::ChildOptions options;
    options.argv = {std::string(ORVANTA_BIN) + "/shoplink-admin", "--home",
                    folder_.Path().string()};
    options.argv.insert(options.argv.end(), args.begin(), args.end());
    // No printer of this machine: a CUPS server that is not there.
    options.env = {{"CUPS_SERVER", (folder_ / "no-cups.sock").string()},
                   {"HOME", folder_.Path().string()}};
    // Each run writes its own output file (admin1.out, admin2.out, …), so earlier runs' output
    // stays readable.
    options.output = folder_ / ("admin" + std::to_string(++runs_) + ".out");
    return e2e::RunProgram(options, std::chrono::seconds(30));
  }

  // init comes before import-catalogue; every test calls this first.
  void Prepare() {
    ASSERT_EQ(Admin({"init"}).exitCode, 0);
    ASSERT_EQ(Admin({"import-catalogue"}).exitCode, 0);
  }

  PlatformProcess platform_;
  orvanta::testing::TempFolder folder_;
  int runs_ = 0;
};

// Three new orders: S1 holds a sold-out dish, D1 is dine-in with no table, and T1 has type 1. The
// pending listing shows D1 as 堂吃 and T1 as 外卖 with its address.
TEST_F(OrderCommandsTest, NewOrdersAreListedAcceptedAndRefused) {
  Prepare();
  nlohmann::json soldOut = NewOrder("S1", 0, "A01", "03004");  // 石斑鱼: none left
  platform_.Post("/admin/new-orders",
                 nlohmann::json::array(
                     {NewOrder("D1", 0, "", "01002"), NewOrder("T1", 1, "", "02009"), soldOut}));
  e2e::RunResult pending = Admin({"pending"});
  ASSERT_EQ(pending.exitCode, 0) << pending.output;
  EXPECT_NE(pending.output.find("D1\t王小姐\t13800138000\t堂吃"), std::string::npos)
      << pending.output;
  EXPECT_NE(pending.output.find("T1\t王小姐\t13800138000\t外卖\t人民路8号"), std::string::npos);
  EXPECT_NE(pending.output.find("3 new orders"), std::string::npos);

  // Exit code 0 means done, 1 means the program refused or failed, and 2 means the arguments were
  // wrong.
  struct Step {
    std::vector<std::string> args;
    int exitCode;
    const char* says;
  };
  // Steps run in order on the same orders. S1 can still be refused after its accept failed. Once
  // D1 is accepted, refusing it fails with 订单已处理. T1 needs no table and, without --op, goes out as
  // operator 005.
  const Step steps[] = {
      {{"review", "S1", "--accept"}, 1, "订单中有已沽清的菜品，不能审核通过: 宫保鸡丁"},
      {{"review", "S1", "--refuse", "--op", "007"}, 0, "refused order S1, operator 007"},
      {{"review", "D1", "--accept"}, 1, "shoplink-admin: 请选择桌台！"},
      {{"review", "D1", "--accept", "--table", "9999"}, 1, "no table with id 9999"},
      {{"review", "D1", "--accept", "--table", "0102", "--op", "008"},
       0,
       "accepted order D1 (table 0102), operator 008"},
      {{"review", "T1", "--accept"}, 0, "accepted order T1 (table ), operator 005"},
      {{"review", "D1", "--refuse"}, 1, "订单确认失败：订单已处理"},
      {{"review", "NOPE", "--accept"}, 1, "订单获取失败：平台的应答中没有这笔订单"},
      {{"review", "D1"}, 2, "review takes --accept or --refuse"},
      {{"review", "D1", "--refuse", "--table", "0101"}, 2, "--table goes with --accept"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.args[0] + " " + step.args[1]);
    const e2e::RunResult run = Admin(step.args);
    EXPECT_EQ(run.exitCode, step.exitCode) << run.output;
    EXPECT_NE(run.output.find(step.says), std::string::npos) << run.output;
  }
  // The platform records only the three successful decisions, in the order made: refusal is state
  // -1 and acceptance is state 1. Failed and wrongly worded steps add nothing.
  const nlohmann::json decisions = platform_.Records()["decisions"];
  EXPECT_EQ(
      decisions,
      (nlohmann::json::array({{{"id", "S1"}, {"state", "-1"}, {"table", "0101"}, {"op", "007"}},
                              {{"id", "D1"}, {"state", "1"}, {"table", "0102"}, {"op", "008"}},
                              {{"id", "T1"}, {"state", "1"}, {"table", ""}, {"op", "005"}}})));
  // Once every order is decided, nothing is pending.
  pending = Admin({"pending"});
  EXPECT_NE(pending.output.find("0 new orders"), std::string::npos) << pending.output;
}

// Two orders are stored for today: D1 by the accept, and the demo's order-takeaway.json by
// store-order. A search by date alone therefore finds 2.
TEST_F(OrderCommandsTest, StoredOrdersAreSearchedShownAndPrinted) {
  Prepare();
  platform_.Post("/admin/new-orders", NewOrder("D1", 0, "A01", "01002"));
  ASSERT_EQ(Admin({"review", "D1", "--accept"}).exitCode, 0);  // fetched and stored
  ASSERT_EQ(
      Admin({"store-order", (folder_ / "shoplink" / "order-takeaway.json").string()}).exitCode, 0);
  const std::string today = platform::DateText(platform::LocalNow());

  e2e::RunResult search = Admin({"search", "--phone", "13800138000", "--date", today});
  ASSERT_EQ(search.exitCode, 0) << search.output;
  EXPECT_NE(search.output.find("\tD1\t" + today), std::string::npos) << search.output;
  EXPECT_NE(search.output.find("1 orders"), std::string::npos) << search.output;
  // A phone of "%" matches nothing, and month 13 is rejected as a usage error.
  search = Admin({"search", "--phone", "%"});
  EXPECT_NE(search.output.find("0 orders"), std::string::npos) << search.output;
  search = Admin({"search", "--date", today});
  EXPECT_NE(search.output.find("2 orders"), std::string::npos) << search.output;
  search = Admin({"search", "--date", "2026-13-01"});
  EXPECT_EQ(search.exitCode, 2) << search.output;

  // Order 1 is D1, the first one stored; an order number that is not stored exits with 1.
  const e2e::RunResult show = Admin({"show", "1"});
  ASSERT_EQ(show.exitCode, 0) << show.output;
  EXPECT_NE(show.output.find("订单号: D1"), std::string::npos) << show.output;
  EXPECT_NE(show.output.find("1\t01002\t夫妻肺片\t2\t38\t份"), std::string::npos) << show.output;
  EXPECT_NE(show.output.find("备注: 少辣"), std::string::npos) << show.output;
  EXPECT_EQ(Admin({"show", "99"}).exitCode, 1);

  // With CUPS_SERVER pointing at a socket that is not there, printing to the settings' printer
  // kitchen fails. --printer replaces that name in the message.
  e2e::RunResult print = Admin({"print", "1"});
  EXPECT_EQ(print.exitCode, 1);
  EXPECT_NE(print.output.find("shoplink-admin: 打开打印机失败 kitchen"), std::string::npos)
      << print.output;
  print = Admin({"print", "1", "--printer", "gone"});
  EXPECT_NE(print.output.find("打开打印机失败 gone"), std::string::npos) << print.output;
}

// Port 1 on loopback refuses the connection, and the message names the reason. Settings holding
// only the section header ask for the store account first.
TEST_F(OrderCommandsTest, APlatformThatIsNotThereIsNamed) {
  Prepare();
  Settings("http://127.0.0.1:1/Api/");
  const e2e::RunResult pending = Admin({"pending"});
  EXPECT_EQ(pending.exitCode, 1);
  EXPECT_NE(pending.output.find("shoplink-admin: 新订单读取失败：无法连接"), std::string::npos)
      << pending.output;
  folder_.Write("radaru.ini", "[REVUDAD]\r\n");
  EXPECT_NE(Admin({"pending"}).output.find("请先设置门店账号！"), std::string::npos);
}

}  // namespace
}  // namespace orvanta::shoplink::cli
