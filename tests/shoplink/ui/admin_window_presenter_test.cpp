// The administration main window without a screen: what its creation does with the store, the
// front desk and the log; the front desk's messages from the bus; the tray life; the menu; the
// settings dialog and the reload that follows it on the bridge's thread.
#include "shoplink/ui/admin_window_presenter.h"

#include <gtest/gtest.h>

#include <regex>

#include "recording_views.h"
#include "shoplink/support/shop_home.h"

namespace orvanta::shoplink::ui {
namespace {

using namespace std::chrono_literals;
using shoplink::testing::AdminScreen;
using shoplink::testing::ShopHome;

// Any nonzero handle serves: the tests open a bus endpoint under it to catch what the presenter
// posts to the front desk, while Options() with its default of 0 leaves the presenter without a
// front desk.
constexpr std::int64_t kDesk = 7123456;

// The endpoint at kDesk is opened in both cases, so in the standalone case an empty 200 ms receive
// shows that nothing was posted rather than that no one listened; everything checked here comes
// from the presenter's constructor alone.
TEST(AdminWindowPresenter, CreationAnnouncesTheHandleOrRunsStandalone) {
  struct Case {
    const char* name;
    std::int64_t desk;
    bool standalone;
  };
  for (const Case& c : {Case{"with front desk", kDesk, false}, Case{"standalone", 0, true}}) {
    SCOPED_TRACE(c.name);
    ShopHome home;
    // Written before the presenter exists, because the store id is read and logged during
    // construction.
    home.Settings("IWSTOREUID=S1\r\nIWAPPKEY=K\r\n");
    platform::BusEndpoint desk(kDesk, home.Bus());
    AdminScreen screen;
    AdminWindowPresenter presenter(screen, home.Options(c.desk));

    EXPECT_EQ(presenter.Standalone(), c.standalone);
    EXPECT_FALSE(screen.visible) << "the window starts in the notification area";
    EXPECT_TRUE(std::filesystem::exists(home.Folder() / "vuveri.db"));
    EXPECT_TRUE(std::filesystem::is_directory(home.Folder() / "txt"));
    const std::string log = home.Log();
    EXPECT_NE(log.find("　启动! 17001"), std::string::npos) << log;
    EXPECT_NE(log.find("　门店 S1"), std::string::npos) << log;

    // In the front-desk case the third field of the message is the ownHandle that Options() fills
    // with getpid().
    const auto announced = desk.Receive(200ms);
    const bool standaloneLine = log.find("非后台调用，独立运行模式！") != std::string::npos;
    if (c.standalone) {
      EXPECT_FALSE(announced.has_value()) << "nothing is posted without a front desk";
      EXPECT_TRUE(standaloneLine);
      ASSERT_FALSE(screen.memo.empty());
      EXPECT_EQ(screen.memo.front(), "非后台调用，独立运行模式！");
    } else {
      ASSERT_TRUE(announced.has_value());
      EXPECT_EQ(*announced, (platform::BusMessage{1280, 0, ::getpid()}));
      EXPECT_FALSE(desk.Receive(100ms).has_value()) << "the handle is announced once";
      EXPECT_FALSE(standaloneLine);
    }
  }
}

// The memo is cleared first so that only the line for this message is counted; the line carries a
// millisecond time stamp and the message's second and third fields, and the same text is logged
// word for word.
TEST(AdminWindowPresenter, TheFrontDesksAnswerGoesToTheMemoAndTheLog) {
  ShopHome home;
  AdminScreen screen;
  AdminWindowPresenter presenter(screen, home.Options(kDesk));
  screen.memo.clear();
  presenter.OnBusMessage({1280, 0, 7});
  ASSERT_EQ(screen.memo.size(), 1u);
  EXPECT_TRUE(std::regex_match(
      screen.memo[0], std::regex(R"(\d\d:\d\d:\d\d\.\d\d\d GetMessage WParam:0 LParam:7)")))
      << screen.memo[0];
  EXPECT_NE(home.Log().find(screen.memo[0]), std::string::npos);
}

// The window starts hidden, so the tray activation shows it before each hide. screen.ends counts
// requests to end the program: an unknown code and kMsgProbe add none, and a second kMsgClose
// after the first adds none either.
TEST(AdminWindowPresenter, ClosingOnlyHidesAndWmCloseEndsTheProgramOnce) {
  ShopHome home;
  AdminScreen screen;
  AdminWindowPresenter presenter(screen, home.Options());
  presenter.OnTrayActivated();
  EXPECT_TRUE(screen.visible);
  presenter.OnCloseBox();
  EXPECT_FALSE(screen.visible);
  presenter.OnTrayActivated();
  presenter.OnMenu(AdminAction::kClose);
  EXPECT_FALSE(screen.visible) << "关闭 hides as the close box does";
  EXPECT_EQ(screen.ends, 0);

  presenter.OnBusMessage({1924, 1, 1});  // not ours
  presenter.OnBusMessage({platform::kMsgProbe, 0, 0});
  EXPECT_EQ(screen.ends, 0);
  presenter.OnBusMessage({platform::kMsgClose, 0, 0});
  presenter.OnBusMessage({platform::kMsgClose, 0, 0});
  EXPECT_EQ(screen.ends, 1);
  EXPECT_TRUE(presenter.Ending());
}

// AdminMenu() needs no presenter. Each menu is flattened to its caption and items, an item with an
// empty caption being a separator written as "-" and a disabled one suffixed "(off)".
TEST(AdminWindowPresenter, MenuInItsOrderWithTheMissingWindowsDisabled) {
  std::vector<std::string> shown;
  for (const Menu& menu : AdminMenu()) {
    std::string line = menu.caption + ":";
    for (const MenuItem& item : menu.items) {
      line += item.caption.empty() ? " -" : " " + item.caption + (item.enabled ? "" : "(off)");
    }
    shown.push_back(line);
  }
  EXPECT_EQ(shown, (std::vector<std::string>{
                       "资料管理: 菜谱管理 桌台维护 客户要求 - 从TXT导入(off) "
                       "导出到TXT(off)",
                       "订单管理: 历史订单",
                       "系统设置: 接口设置 查看日志 - 关闭",
                   }));
}

// The titles are recorded in the order the menu actions ran, and MenuDb() must see ZHUOT, which
// the start-up preparation creates.
TEST(AdminWindowPresenter, TastesAndTablesOpenTheirWindowsOverTheStore) {
  ShopHome home;
  AdminScreen screen;
  AdminWindowPresenter presenter(screen, home.Options());
  presenter.OnMenu(AdminAction::kKouw);
  presenter.OnMenu(AdminAction::kDeskMgr);
  EXPECT_EQ(screen.windows, (std::vector<std::string>{"口味选项设置", "餐台设置"}));
  // the windows' connection sees the tables the bridge created at start-up
  EXPECT_TRUE(store::TableExists(presenter.MenuDb(), "ZHUOT"));
}

// The file exists because creation already logged into it.
TEST(AdminWindowPresenter, ShowLogOpensThisMonthsLog) {
  ShopHome home;
  AdminScreen screen;
  AdminWindowPresenter presenter(screen, home.Options());
  presenter.OnMenu(AdminAction::kShowLog);
  ASSERT_EQ(screen.opened.size(), 1u);
  EXPECT_EQ(screen.opened[0], presenter.Service().Log().CurrentFile());
  EXPECT_TRUE(std::filesystem::exists(screen.opened[0]));
}

TEST(AdminWindowPresenter, MenuManagementOpensTheDishWindowOverTheProgramFolder) {
  ShopHome home;
  AdminScreen screen;
  AdminWindowPresenter presenter(screen, home.Options());
  presenter.OnMenu(AdminAction::kCaipMgr);
  EXPECT_EQ(screen.dishWindows, std::vector<std::filesystem::path>{home.Folder()});
}

// toBridge only queues jobs, so the test chooses when the bridge's thread runs. whileDialogOpen
// runs inside OnMenu(kSetup): Open() fills the form from radaru.ini (DCKT=1 gives orderKT) and
// from installedPrinters, and Save() writes the ini at once, while the service keeps S1 until the
// single queued job runs.
TEST(AdminWindowPresenter, SettingsAreReloadedOnTheBridgesThreadAfterTheDialog) {
  ShopHome home;
  home.Settings("IWSTOREUID=S1\r\nIWAPPKEY=K\r\nDCKT=1\r\n");
  AdminScreen screen;
  std::vector<Job> bridgeJobs;
  Dispatch dispatch;
  dispatch.toBridge = [&](Job job) { bridgeJobs.push_back(std::move(job)); };
  AdminWindowPresenter presenter(screen, home.Options(), dispatch);

  screen.whileDialogOpen = [](settings::SettingsDialogPresenter& dialog) {
    settings::SettingsForm form = dialog.Open();
    EXPECT_EQ(form.storeId, "S1");
    EXPECT_TRUE(form.orderKT);
    EXPECT_EQ(form.printers, (std::vector<std::string>{"厨房", "Front-Desk"}));
    form.storeId = "S2";
    form.orderKT = false;
    dialog.Save(form);
  };
  presenter.OnMenu(AdminAction::kSetup);
  EXPECT_EQ(screen.dialogs, 1);
  EXPECT_NE(home.Ini().find("IWSTOREUID=S2"), std::string::npos) << home.Ini();
  EXPECT_EQ(presenter.Service().Settings().storeId, "S1") << "not before the bridge runs it";
  ASSERT_EQ(bridgeJobs.size(), 1u);
  bridgeJobs[0]();
  EXPECT_EQ(presenter.Service().Settings().storeId, "S2");
  EXPECT_FALSE(presenter.Service().Settings().orderKT);
}

}  // namespace
}  // namespace orvanta::shoplink::ui
