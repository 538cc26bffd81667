// The floating status window without a screen: where it sits, its label through the ticks, the
// timer stopped for the whole of a tick and while the settings dialog is open, the question
// before it closes.
#include "shoplink/ui/status_window_presenter.h"

#include <gtest/gtest.h>

#include "platform_server.h"
#include "recording_views.h"
#include "shoplink/client/polling_tick.h"
#include "shoplink/support/shop_home.h"

namespace orvanta::shoplink::ui {
namespace {

using shoplink::testing::AdminScreen;
using shoplink::testing::ShopHome;
using shoplink::testing::StatusScreen;

TEST(StatusWindowPlacement, StartsAtTheTopAndSnapsToTheEdges) {
  EXPECT_EQ(StartPosition(1920), (Point{889, 0}));  // (1920 - 203) x 0.518 = 889.4
  EXPECT_EQ(StartPosition(1024), (Point{425, 0}));  // 425.3
  EXPECT_EQ(StartPosition(1366), (Point{602, 0}));  // 602.4

  const Size screen{1920, 1080};
  struct Case {
    Point at;
    Point rests;
  };
  for (const Case& c : {
           Case{{500, 400}, {500, 400}},    // away from every edge
           Case{{9, 400}, {-2, 400}},       // 9 from the left
           Case{{10, 400}, {10, 400}},      // 10 is not within
           Case{{-40, 400}, {-2, 400}},     // dragged past the left edge
           Case{{1708, 400}, {1719, 400}},  // right edge 1911: 9 from the right
           Case{{1707, 400}, {1707, 400}},  // 10 from the right
           Case{{500, 5}, {500, -2}},       // top
           Case{{500, 1043}, {500, 1054}},  // bottom edge 1071: 9 from the bottom
           Case{{3, 1060}, {-2, 1054}},     // a corner snaps both ways
       }) {
    SCOPED_TRACE(std::to_string(c.at.x) + "," + std::to_string(c.at.y));
    EXPECT_EQ(Snapped(c.at, kStatusWindowSize, screen), c.rests);
  }
}

class StatusWindowPresenterTest : public ::testing::Test {
 protected:
  void Start(std::string_view settings) {
    home_.Settings(settings);
    dispatch_.toBridge = [this](Job job) { bridgeJobs_.push_back(std::move(job)); };
    admin_ = std::make_unique<AdminWindowPresenter>(adminScreen_, home_.Options(), dispatch_);
    presenter_ = std::make_unique<StatusWindowPresenter>(screen_, *admin_, dispatch_);
  }
  // Runs what the bridge's thread has queued, as that thread would.
  void RunBridge() {
    auto jobs = std::move(bridgeJobs_);
    bridgeJobs_.clear();
    for (Job& job : jobs) job();
  }

  ShopHome home_;
  AdminScreen adminScreen_;
  StatusScreen screen_;
  Dispatch dispatch_;
  std::vector<Job> bridgeJobs_;
  std::unique_ptr<AdminWindowPresenter> admin_;
  std::unique_ptr<StatusWindowPresenter> presenter_;
};

TEST_F(StatusWindowPresenterTest, TheTimerIsStoppedForTheWholeTick) {
  Start("");
  presenter_->OnShown();
  EXPECT_EQ(screen_.label, "启动中 ...");
  EXPECT_TRUE(screen_.timerRunning);
  EXPECT_EQ(screen_.interval, kFirstTick);

  presenter_->OnTimer();
  EXPECT_FALSE(screen_.timerRunning);
  EXPECT_TRUE(presenter_->TickRunning());
  EXPECT_EQ(bridgeJobs_.size(), 1u);
  presenter_->OnTimer();  // a late timer event while the tick runs
  EXPECT_EQ(bridgeJobs_.size(), 1u) << "ticks never overlap";
  EXPECT_EQ(screen_.label, "启动中 ...");

  RunBridge();
  EXPECT_FALSE(presenter_->TickRunning());
  EXPECT_EQ(screen_.label, "请先设置门店账号！");
  EXPECT_TRUE(screen_.timerRunning);
  EXPECT_EQ(screen_.interval, kTickInterval);
  EXPECT_FALSE(screen_.flashing);
}

TEST_F(StatusWindowPresenterTest, LabelAfterATickFollowsTheAccount) {
  struct Case {
    const char* settings;
    const char* label;
  };
  for (const Case& c : {
           Case{"IWSTOREUID=S1\r\n", "请先设置门店账号！"},
           Case{"IWAPPKEY=K\r\n", "请先设置门店账号！"},
           // A platform that cannot be reached is a fault, never "online".
           Case{"IWSTOREUID=S1\r\nIWAPPKEY=K\r\nIWAPIURL=http://127.0.0.1:1/Api/\r\n",
                "网上餐厅故障！无法连接"},
       }) {
    SCOPED_TRACE(c.settings);
    Start(c.settings);
    presenter_->OnShown();
    presenter_->OnTimer();
    RunBridge();
    EXPECT_EQ(screen_.label, c.label);
    EXPECT_EQ(screen_.interval, kTickInterval);
    EXPECT_FALSE(screen_.flashing);
  }
}

// The platform answers HTTP 500, then recovers: the window shows the fault and why, then "online".
TEST_F(StatusWindowPresenterTest, ThePlatformsStateAsTheLastTickFoundIt) {
  platform_sim::PlatformServer platform{{"127.0.0.1", 0, "S1", "K", false}};
  const int port = platform.Start();
  Start("IWSTOREUID=S1\r\nIWAPPKEY=K\r\nIWAPIURL=http://127.0.0.1:" + std::to_string(port) +
        "/Api/\r\n");
  presenter_->OnShown();
  struct Round {
    int failures;  // calls answered with HTTP 500 from now on
    const char* label;
    const char* detail;
  };
  for (const Round& r : {
           Round{0, "网上餐厅在线", ""},
           Round{100, "网上餐厅故障！HTTP 500", "网上餐厅故障！cash_get_request: HTTP 500"},
           Round{0, "网上餐厅在线", ""},
       }) {
    platform.SetFault(r.failures > 0 ? "fail" : "", r.failures, 0);
    presenter_->OnTimer();
    RunBridge();
    EXPECT_EQ(screen_.label, r.label);
    EXPECT_EQ(screen_.detail, r.detail);
    EXPECT_EQ(presenter_->Label(), r.label);
  }
}

// The label fills most of the window: a double click on it, the hot key and "处理订单" bring the
// main window back with the order history.
TEST_F(StatusWindowPresenterTest, ADoubleClickOnTheLabelOpensTheOrderHistory) {
  Start("");
  presenter_->OnShown();
  presenter_->OnLabelDoubleClicked();
  presenter_->OnOrderHistory();
  EXPECT_EQ(adminScreen_.dialogs, 0);
  EXPECT_TRUE(adminScreen_.visible);
  EXPECT_EQ(adminScreen_.orderWindows,
            (std::vector<OrderWindowOpening>{OrderWindowOpening::kHistory,
                                             OrderWindowOpening::kHistory}));
  EXPECT_TRUE(screen_.timerRunning);
}

TEST_F(StatusWindowPresenterTest, TheSettingsDialogHoldsTheTimer) {
  Start("");
  presenter_->OnShown();
  presenter_->OnTimer();  // a tick is running when the dialog opens
  adminScreen_.whileDialogOpen = [this](settings::SettingsDialogPresenter&) {
    EXPECT_FALSE(screen_.timerRunning);
    RunBridge();  // the tick ends while the dialog is open
    EXPECT_FALSE(screen_.timerRunning) << "no tick starts while the dialog is open";
    EXPECT_EQ(screen_.label, "请先设置门店账号！");
  };
  const int startsBefore = screen_.starts;
  presenter_->OnSettings();
  EXPECT_EQ(adminScreen_.dialogs, 1);
  EXPECT_TRUE(screen_.timerRunning);
  EXPECT_EQ(screen_.starts, startsBefore + 1);
  EXPECT_EQ(screen_.interval, kTickInterval);
  RunBridge();  // the settings reload
  EXPECT_TRUE(bridgeJobs_.empty());

  // With no tick running the dialog stops the timer and starts it again afterwards.
  adminScreen_.whileDialogOpen = [this](settings::SettingsDialogPresenter&) {
    EXPECT_FALSE(screen_.timerRunning);
  };
  presenter_->OnSettings();
  EXPECT_TRUE(screen_.timerRunning);
}

TEST_F(StatusWindowPresenterTest, ClosingAsksAndEndsTheProgramOnYes) {
  Start("");
  presenter_->OnShown();
  screen_.answerYes = false;
  EXPECT_FALSE(presenter_->OnCloseRequested());
  ASSERT_EQ(screen_.asked, (std::vector<std::string>{"提示|你确定要关闭网上餐厅么？"}));
  EXPECT_EQ(adminScreen_.ends, 0);
  EXPECT_TRUE(screen_.timerRunning);

  screen_.answerYes = true;
  EXPECT_TRUE(presenter_->OnCloseRequested());
  EXPECT_EQ(adminScreen_.ends, 1);
  EXPECT_FALSE(screen_.timerRunning);
  presenter_->OnTimer();
  EXPECT_TRUE(bridgeJobs_.empty()) << "no tick starts once the program ends";
}

TEST_F(StatusWindowPresenterTest, ATickEndingAfterTheEndLeavesTheTimerStopped) {
  Start("");
  presenter_->OnShown();
  presenter_->OnTimer();
  admin_->OnBusMessage({platform::kMsgClose, 0, 0});
  RunBridge();
  EXPECT_FALSE(screen_.timerRunning);
  EXPECT_EQ(adminScreen_.ends, 1);
}

}  // namespace
}  // namespace orvanta::shoplink::ui
