// The order manager and its detail dialog without a screen, against a real SQLite store and
// platform-sim as a real process: new orders listed and reloaded (not while the bridge is busy),
// reviewed, accepted or refused; failures shown without a dialog; stored orders searched, shown
// and printed.
#include "shoplink/ui/order_manager_presenter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "catalogue/file_rows.h"
#include "order_screens.h"
#include "shoplink/client/twx_client.h"
#include "shoplink/service/order_desk.h"
#include "shoplink/store/raw_printer.h"
#include "shoplink/support/menu_fixture.h"
#include "shoplink/support/platform_process.h"
#include "shoplink/support/store_fixture.h"
#include "support/gbk.h"
#include "text/codec.h"

namespace orvanta::shoplink::ui {
namespace {

using orvanta::testing::G;
using shoplink::testing::NewOrder;
using shoplink::testing::OrderScreen;
using shoplink::testing::PlatformProcess;

// Each test gets its own program folder, store and platform-sim process. tables_ is built in the
// member initializers, before the constructor body writes the two-table file, which is why
// refresh() follows the write; the client then points at the process's URL with its key and shop.
class OrderManagerTest : public shoplink::testing::StoreFixture {
 protected:
  OrderManagerTest() {
    const std::vector<catalogue::TableRow> tableRows = {{"0101", G("A01"), "01", ""},
                                                        {"0201", G("包房1"), "01", ""}};
    catalogue::WriteRowFile<catalogue::TableRow>(folder_.Path(), tableRows);
    tables_.refresh();
    // The client and the presenter read the same now_ as the store.
    client_ = std::make_unique<client::TWXClient>(Store().Log(), [this] { return now_; });
    client_->SetAccess({.apiUrl = platform_.ApiUrl(),
                        .key = PlatformProcess::kKey,
                        .shopId = PlatformProcess::kStore});
    client::HttpLimits limits = client_->Limits();
    // A total of 1500 ms per request is what turns the 3000 ms slow fault in
    // AConfirmationRefusedOrNeverAnsweredIsShown into a time-out error instead of a late success.
    limits.total = std::chrono::milliseconds(1500);
    client_->SetLimits(limits);
    client_->SetBusyTimeout(std::chrono::milliseconds(50));
    desk_ = std::make_unique<service::OrderDesk>(*client_, Store(), menu_.menu, tables_);
    // Kept apart from the constructor so that a test can change dispatch_ and build a fresh
    // presenter over the same desk and screen, as
    // AJobThatComesBackAfterTheWindowClosedChangesNothing does.
    Create();
  }

  void Create() {
    OrderManagerContext context;
    context.desk = desk_.get();
    // The reload is skipped while a test flags a running polling tick through tickRunning_ or
    // while the desk's client reports itself busy.
    context.bridgeBusy = [this] { return tickRunning_ || desk_->ClientBusy(); };
    context.folder = folder_.Path();
    context.menu = &menu_.menu;
    context.defaultPrinter = [] { return std::string("厨房"); };
    // With printerGone_ set this throws the error whose text the presenter must show; otherwise it
    // records the printed bytes with the printer name in printed_.
    context.print = [this](std::string_view data, std::string_view printer) {
      if (printerGone_) throw store::PrintError("打开打印机失败 " + std::string(printer));
      printed_.push_back({std::string(data), std::string(printer)});
    };
    context.clock = [this] { return now_; };
    context.dispatch = dispatch_;
    presenter_ = std::make_unique<OrderManagerPresenter>(screen_, std::move(context));
  }

  std::vector<std::string> ListedIds() const {
    std::vector<std::string> ids;
    for (const auto& row : screen_.newOrders) ids.push_back(row.id);
    return ids;
  }

  // What the platform process recorded of the accept and refuse calls made to it.
  nlohmann::json Decisions() const { return platform_.Records()["decisions"]; }

  // One sold-out row for the dish code with the quantity left as text;
  // ASoldOutDishCannotBeApprovedButCanBeRefused writes it twice, first with 0 and then with 3
  // left.
  void SoldOut(const char* code, const char* left) {
    const std::vector<catalogue::SoldOutRow> rows = {{code, G("宫保鸡丁"), left}};
    catalogue::WriteRowFile<catalogue::SoldOutRow>(folder_.Path(), rows);
  }

  PlatformProcess platform_;
  catalogue::TZuotList tables_{
      catalogue::CatalogueSource{folder_.Path(), catalogue::Variant::Shoplink}};
  shoplink::testing::MenuFixture menu_;
  std::unique_ptr<client::TWXClient> client_;
  std::unique_ptr<service::OrderDesk> desk_;
  Dispatch dispatch_;
  OrderScreen screen_;
  std::unique_ptr<OrderManagerPresenter> presenter_;
  // Set by a test to act as if a polling tick were running.
  bool tickRunning_ = false;
  bool printerGone_ = false;
  std::vector<std::pair<std::string, std::string>> printed_;
};

// Before the view switches, the caption is the stored-order one. NewOrder's second argument 1
// gives a takeaway with customer, address and guests, while the default gives a dine-in order; the
// reload timer then adds the order posted afterwards without dropping the first two.
TEST_F(OrderManagerTest, TheNewOrderViewListsTheWaitingOrdersAndReloads) {
  EXPECT_EQ(screen_.caption, "历史订单");
  platform_.Post("/admin/new-orders", nlohmann::json::array({NewOrder("N1"), NewOrder("N2", 1)}));
  presenter_->OnNewOrderView();
  EXPECT_TRUE(screen_.newOrderView);
  EXPECT_EQ(screen_.caption, "新订单");
  EXPECT_TRUE(screen_.timerRunning);
  EXPECT_EQ(screen_.interval, std::chrono::milliseconds(10000));
  ASSERT_EQ(ListedIds(), (std::vector<std::string>{"N1", "N2"}));
  const service::NewOrderRow& takeaway = screen_.newOrders[1];
  EXPECT_EQ(takeaway.type, "外卖");
  EXPECT_EQ(takeaway.customer, "王小姐");
  EXPECT_EQ(takeaway.address, "人民路8号");
  EXPECT_EQ(takeaway.guests, "2");
  EXPECT_EQ(screen_.newOrders[0].type, "堂吃");

  platform_.Post("/admin/new-orders", NewOrder("N3"));
  presenter_->OnReloadTimer();
  EXPECT_EQ(ListedIds(), (std::vector<std::string>{"N1", "N2", "N3"}));
  EXPECT_TRUE(screen_.timerRunning);
}

// Two ways of being busy are checked, each leaving the grid at N1 while the timer keeps running:
// the tick flag, and a client held by ClearParam() until iwxPost() ends that request. Only the
// third reload, with neither, picks up N2.
TEST_F(OrderManagerTest, WhileTheBridgeIsBusyTheGridKeepsItsRows) {
  platform_.Post("/admin/new-orders", NewOrder("N1"));
  presenter_->OnNewOrderView();
  ASSERT_EQ(ListedIds(), (std::vector<std::string>{"N1"}));
  platform_.Post("/admin/new-orders", NewOrder("N2"));

  tickRunning_ = true;  // a polling tick runs
  presenter_->OnReloadTimer();
  EXPECT_EQ(ListedIds(), (std::vector<std::string>{"N1"}));
  EXPECT_TRUE(screen_.timerRunning) << "the reload comes again";
  tickRunning_ = false;

  client_->ClearParam();  // another request holds the platform client
  presenter_->OnReloadTimer();
  EXPECT_EQ(ListedIds(), (std::vector<std::string>{"N1"}));
  client_->iwxPost("msg_notify");  // it ends

  presenter_->OnReloadTimer();
  EXPECT_EQ(ListedIds(), (std::vector<std::string>{"N1", "N2"}));
}

// The fault fails one request only, so the first reload shows the HTTP 500 in the status line and
// no box, and the second clears it. An answer whose list is a string rather than an array also
// keeps the rows.
TEST_F(OrderManagerTest, APlatformThatFailsLeavesTheRowsAndSaysWhy) {
  platform_.Post("/admin/new-orders", NewOrder("N1"));
  presenter_->OnNewOrderView();
  platform_.Post("/admin/fault", nlohmann::json{{"mode", "fail"}, {"count", 1}});
  presenter_->OnReloadTimer();
  EXPECT_EQ(ListedIds(), (std::vector<std::string>{"N1"}));
  EXPECT_EQ(screen_.status, "新订单读取失败：HTTP 500");
  EXPECT_TRUE(screen_.errors.empty()) << "no box every ten seconds";
  presenter_->OnReloadTimer();
  EXPECT_EQ(screen_.status, "");

  platform_.Post("/admin/answer/do_get_new", std::string(R"({"status":1,"list":"oops"})"));
  presenter_->OnReloadTimer();
  EXPECT_EQ(ListedIds(), (std::vector<std::string>{"N1"})) << "an answer without a list";
}

// The grid lists all three orders although two cannot become orders: BAD lacks cfmcode and HUGE
// carries 10000 lines. Accepting N1 fails once on the HTTP 500 and once on the garbage answer that
// does not contain it; accepting BAD and HUGE fails on reading. All four errors appear without a
// dialog, nothing is stored or decided, and the presenter is not left reviewing.
TEST_F(OrderManagerTest, AFetchThatFailsShowsTheErrorAndNoDialog) {
  nlohmann::json lacking = NewOrder("BAD");
  lacking.erase("cfmcode");
  nlohmann::json huge = NewOrder("HUGE");
  huge["list"] = nlohmann::json::array();
  for (int i = 0; i < 10000; ++i) huge["list"].push_back(NewOrder("x")["list"][0]);
  platform_.Post("/admin/new-orders", nlohmann::json::array({NewOrder("N1"), lacking, huge}));
  presenter_->OnNewOrderView();
  ASSERT_EQ(ListedIds(), (std::vector<std::string>{"N1", "BAD", "HUGE"}));
  const std::string before = Scalar("SELECT count(*) FROM ORDERFORM");

  platform_.Post("/admin/fault", nlohmann::json{{"mode", "fail"}, {"count", 1}});
  presenter_->OnAccept(0);
  platform_.Post("/admin/fault", nlohmann::json{{"mode", "garbage"}, {"count", 1}});
  presenter_->OnAccept(0);
  presenter_->OnAccept(1);
  presenter_->OnAccept(2);
  EXPECT_EQ(screen_.dialogs, 0);
  ASSERT_EQ(screen_.errors.size(), 4u);
  EXPECT_EQ(screen_.errors[0], "订单获取失败：HTTP 500");
  EXPECT_EQ(screen_.errors[1], "订单获取失败：平台的应答中没有这笔订单");
  EXPECT_EQ(screen_.errors[2].rfind("订单无法读取：", 0), 0u) << screen_.errors[2];
  EXPECT_NE(screen_.errors[2].find("cfmcode"), std::string::npos) << screen_.errors[2];
  EXPECT_EQ(screen_.errors[3].rfind("订单无法读取：", 0), 0u) << screen_.errors[3];
  EXPECT_FALSE(presenter_->Reviewing());
  EXPECT_EQ(Scalar("SELECT count(*) FROM ORDERFORM"), before) << "the stored orders stay";
  EXPECT_TRUE(Decisions().empty());
}

// With 0 left the dish blocks approval but not refusal, and a refusal is sent as state -1 with the
// operator typed into the dialog. With 3 left the ordered 2 portions pass, and the approval
// carries table 0101, the code of the table named A01 in the fixture's table file.
TEST_F(OrderManagerTest, ASoldOutDishCannotBeApprovedButCanBeRefused) {
  SoldOut("01001", "0");
  platform_.Post("/admin/new-orders", NewOrder("N1", 0, "A01"));
  presenter_->OnNewOrderView();
  screen_.decide = [](OrderDetailPresenter& dialog) {
    EXPECT_FALSE(dialog.ApproveEnabled());
    EXPECT_EQ(dialog.Lines().at(0).quantity, "已沽清");
    EXPECT_EQ(dialog.Approve("007"), Decision::kSoldOut);
    EXPECT_EQ(dialog.Refuse("007"), Decision::kRefused);
    return DialogResult::kRefuse;
  };
  presenter_->OnAccept(0);
  EXPECT_EQ(screen_.dialogs, 1);
  EXPECT_TRUE(screen_.errors.empty());
  const nlohmann::json decisions = Decisions();
  ASSERT_EQ(decisions.size(), 1u);
  EXPECT_EQ(decisions[0]["id"], "N1");
  EXPECT_EQ(decisions[0]["state"], "-1");
  EXPECT_EQ(decisions[0]["op"], "007");
  EXPECT_TRUE(screen_.newOrders.empty()) << "the grid is reloaded after the decision";

  // With some left the dish is not sold out.
  SoldOut("01001", "3");
  platform_.Post("/admin/new-orders", NewOrder("N2", 0, "A01"));
  presenter_->OnReloadTimer();
  screen_.decide = [](OrderDetailPresenter& dialog) {
    EXPECT_TRUE(dialog.ApproveEnabled());
    EXPECT_EQ(dialog.Lines().at(0).quantity, "2份");
    return dialog.Approve("005") == Decision::kApproved ? DialogResult::kApprove
                                                        : DialogResult::kClosed;
  };
  presenter_->OnAccept(0);
  ASSERT_EQ(Decisions().size(), 2u);
  EXPECT_EQ(Decisions()[1]["state"], "1");
  EXPECT_EQ(Decisions()[1]["table"], "0101");
}

// D1 arrives without a table, shown as [], so approval needs one; ChooseTable(1) picks the second
// name in the table file's order, 包房1, whose code 0201 is what the platform receives. After D1 is
// decided the grid reloads, so the takeaway T1 is at index 0 for the second accept, and it is
// approved with an empty table.
TEST_F(OrderManagerTest, ADineInOrderNeedsATableATakeawayDoesNot) {
  platform_.Post("/admin/new-orders", nlohmann::json::array({NewOrder("D1"), NewOrder("T1", 1)}));
  presenter_->OnNewOrderView();
  screen_.decide = [](OrderDetailPresenter& dialog) {
    const std::vector<OrderProperty>& properties = dialog.Properties();
    std::vector<std::string> names;
    for (const OrderProperty& p : properties) names.push_back(p.name);
    EXPECT_EQ(names, (std::vector<std::string>{"订单号", "时间", "人数", "顾客昵称", "电话", "台号",
                                               "备注", "订单总价", "地址"}));
    EXPECT_EQ(properties[0].value, "D1");
    EXPECT_EQ(properties[5].value, "[]");
    EXPECT_EQ(properties[7].value, "76");
    EXPECT_EQ(dialog.TableNames(), (std::vector<std::string>{"A01", "包房1"}));
    EXPECT_EQ(dialog.InitialOperator(), "005");
    EXPECT_EQ(dialog.Approve("008"), Decision::kNeedTable);
    dialog.ChooseTable(1);
    EXPECT_EQ(dialog.Properties()[5].value, "0201");
    EXPECT_EQ(dialog.Approve("008"), Decision::kApproved);
    return DialogResult::kApprove;
  };
  presenter_->OnAccept(0);
  screen_.decide = [](OrderDetailPresenter& dialog) {
    EXPECT_EQ(dialog.Approve("009"), Decision::kApproved);
    return DialogResult::kApprove;
  };
  presenter_->OnAccept(0);
  const nlohmann::json decisions = Decisions();
  ASSERT_EQ(decisions.size(), 2u);
  EXPECT_EQ(decisions[0],
            (nlohmann::json{{"id", "D1"}, {"state", "1"}, {"table", "0201"}, {"op", "008"}}));
  EXPECT_EQ(decisions[1]["id"], "T1");
  EXPECT_EQ(decisions[1]["table"], "");
  EXPECT_EQ(decisions[1]["op"], "009");
  EXPECT_EQ(Scalar("SELECT count(*) FROM ORDERFORM WHERE ORDERID IN ('D1','T1')"), "2")
      << "a fetched order is stored";
}

// The first confirmation is answered with status 0, whose info becomes the error text. The canned
// answer is then cleared, and the slow fault is posted from inside the dialog so that only the
// confirmation, not the fetch, runs past the client's 1500 ms total. Neither case records a
// decision.
TEST_F(OrderManagerTest, AConfirmationRefusedOrNeverAnsweredIsShown) {
  platform_.Post("/admin/new-orders", NewOrder("T1", 1));
  presenter_->OnNewOrderView();
  screen_.decide = [](OrderDetailPresenter&) { return DialogResult::kApprove; };
  platform_.Post("/admin/answer/do_confirm_new",
                 std::string(R"({"status":0,"info":"订单已超时"})"));
  presenter_->OnAccept(0);
  platform_.Post("/admin/answer/do_confirm_new", std::string());
  // The order is fetched; then the platform stops answering, past the client's time-out.
  screen_.decide = [this](OrderDetailPresenter&) {
    platform_.Post("/admin/fault", nlohmann::json{{"mode", "slow"}, {"count", 1}, {"ms", 3000}});
    return DialogResult::kApprove;
  };
  presenter_->OnAccept(0);
  ASSERT_EQ(screen_.errors.size(), 2u);
  EXPECT_EQ(screen_.errors[0], "订单确认失败：订单已超时");
  EXPECT_EQ(screen_.errors[1], "订单确认失败：超时");
  EXPECT_EQ(ListedIds(), (std::vector<std::string>{"T1"})) << "the list still reloads";
  EXPECT_TRUE(Decisions().empty());
}

// Jobs meant for the window are only collected, so the reload started by the new-order view is
// still pending when the presenter is destroyed; running them afterwards must leave the grid as it
// was, empty.
TEST_F(OrderManagerTest, AJobThatComesBackAfterTheWindowClosedChangesNothing) {
  std::vector<Job> toWindow;
  dispatch_.toWindow = [&toWindow](Job job) { toWindow.push_back(std::move(job)); };
  Create();
  platform_.Post("/admin/new-orders", NewOrder("N1"));
  presenter_->OnNewOrderView();
  EXPECT_TRUE(presenter_->Reloading());
  presenter_.reset();
  for (const Job& job : toWindow) job();
  EXPECT_TRUE(screen_.newOrders.empty());
}

class StoredOrderViewTest : public OrderManagerTest {
 protected:
  // The line's ORDERID is the new order's row id, not its text id, which is also why the uid is
  // returned for linking contacts; every order gets the same customer, table 0101, two guests,
  // total 38 and one line.
  std::int64_t AddOrder(const std::string& id, const std::string& odate, const std::string& tel) {
    store::Query insert = Db().Prepare(
        "INSERT INTO ORDERFORM(ORDERID,ODATE,TEL,TYPE,CUSTOMER,DESKID,PEOPLES,TOTALPRICE,OPERATOR,"
        "ORDERMEMO) VALUES(@ID,@ODATE,@TEL,0,'王小姐','0101',2,38,'005','少辣')");
    insert.Bind("@ID", id).Bind("@ODATE", odate).Bind("@TEL", tel);
    insert.Execute();
    const std::int64_t uid = Db().LastInsertRowId();
    store::Query line = Db().Prepare(
        "INSERT INTO ORDERITEMS(ORDERID,GDSID,PRICE,QTY,AMOUNT,UNIT,REQ,ReqInput) "
        "VALUES(@UID,'01001',38,1,38,'份','','宫保鸡丁')");
    line.Bind("@UID", uid);
    line.Execute();
    return uid;
  }
};

// now_ is 2026-12-13 09:30, so S2 is today's order and S1 yesterday's; the contact row hangs on
// S2's row id. OnShown resets the search to today yet lists both orders. A phone of % matches
// nothing, and printing with no order selected asks for one. The ticket, in GBK, names table A01
// for the stored code 0101, and a printer that fails leaves both orders in place.
TEST_F(StoredOrderViewTest, ShownSearchedSelectedAndPrinted) {
  AddOrder("S1", "2026-12-12 19:00:00", "13800138000");
  const std::int64_t today = AddOrder("S2", "2026-12-13 09:00:00", "13900139000");
  Db().Execute("INSERT INTO ORDERCONTACTS(ORDERID,NAME,COMPANY,TEL,EMAIL,ADDR) VALUES(" +
               std::to_string(today) + ",'李四','qpmv','','li@example.com','')");
  presenter_->OnShown();
  EXPECT_EQ(screen_.today, "2026-12-13");
  ASSERT_EQ(screen_.stored.size(), 2u) << "every stored order is listed";

  presenter_->OnSearch("2026-12-13", "");
  ASSERT_EQ(screen_.stored.size(), 1u) << "an empty phone filters by date only";
  EXPECT_EQ(screen_.stored[0].orderId, "S2");
  presenter_->OnSearch("", "%");
  EXPECT_TRUE(screen_.stored.empty());

  presenter_->OnPrint();
  EXPECT_EQ(screen_.errors, (std::vector<std::string>{"请先选择一笔订单"}));

  presenter_->OnSearch("", "139");
  presenter_->OnStoredSelected(0);
  ASSERT_EQ(screen_.lines.size(), 1u);
  EXPECT_EQ(screen_.lines[0].requirement, "宫保鸡丁");
  EXPECT_EQ(screen_.contacts, (std::vector<std::string>{"业务员:李四email:li@example.com"}));
  EXPECT_EQ(screen_.detail.diningDate, "2026-12-13 09:00:00");
  EXPECT_EQ(screen_.detail.table, "0101");
  EXPECT_EQ(screen_.detail.guests, "2");
  EXPECT_EQ(screen_.detail.memo, "少辣");

  presenter_->OnPrint();
  ASSERT_EQ(printed_.size(), 1u);
  EXPECT_EQ(printed_[0].second, "厨房") << "the DefaultPrinter setting";
  const std::string ticket = text::GbkToUtf8(printed_[0].first);
  EXPECT_NE(ticket.find("订单号：S2"), std::string::npos) << ticket;
  EXPECT_NE(ticket.find("台号：A01"), std::string::npos) << ticket;

  printerGone_ = true;
  presenter_->OnPrint();
  EXPECT_EQ(screen_.errors.back(), "打开打印机失败 厨房");
  EXPECT_EQ(Scalar("SELECT count(*) FROM ORDERFORM"), "2");

  presenter_->OnStoredDoubleClicked(0);
  EXPECT_TRUE(screen_.newOrderView) << "a double click switches to the new-order view";
}

}  // namespace
}  // namespace orvanta::shoplink::ui
