/*
 * These tests drive MainWindowPresenter through a fake view and prompter that only record what
 * they are asked. A DailyLog and clock are fixed to 1 March 2024. They show that exit needs a yes
 * while the close box only hides, and that request log lines reach the view only while shown.
 * Device rows follow connects and disconnects, the log menu opens dated files in the log folder,
 * and G-wrapped text reaches the view as UTF-8.
 */
#include "waiterhub/ui/main_window_presenter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/gbk.h"
#include "support/temp_folder.h"

namespace orvanta::waiterhub::ui {
namespace {

using orvanta::testing::G;
using orvanta::testing::TempFolder;

// One recorded SetDeviceRow call. The defaulted == lets whole vectors of rows be compared.
struct DeviceRow {
  int row;
  std::string device;
  std::string status;
  bool operator==(const DeviceRow&) const = default;
};

// Records what the presenter asks of the window.
class FakeView : public GatewayView {
 public:
  void SetCaption(const std::string& c) override { captions.push_back(c); }
  void ShowClock(const std::string& t) override { clocks.push_back(t); }
  void AppendStatus(const std::string& l) override { status.push_back(l); }
  void AppendRequestLog(const std::string& l) override { requestLog.push_back(l); }
  void SetDeviceRow(int row, const std::string& device, const std::string& st) override {
    rows.push_back({row, device, st});
  }
  void OpenFile(const std::filesystem::path& f) override { opened.push_back(f); }
  void HideToTray() override { ++hidden; }
  void RequestShutdown() override { ++shutdowns; }

  // Each call is appended in order, so tests check both what was asked and how often.
  std::vector<std::string> captions, clocks, status, requestLog;
  std::vector<DeviceRow> rows;
  std::vector<std::filesystem::path> opened;
  int hidden = 0;
  int shutdowns = 0;
};

// Returns the same answer to every question and records each question asked.
class FakePrompter : public Prompter {
 public:
  explicit FakePrompter(bool answer) : answer_(answer) {}
  bool Confirm(const std::string& question) override {
    questions.push_back(question);
    return answer_;
  }
  std::vector<std::string> questions;

 private:
  bool answer_;
};

// 1 March of a leap year: yesterday is 29 February.
platform::LocalTime FixedNow() { return {2024, 3, 1, 8, 9, 10, 11}; }

class MainWindowPresenterTest : public ::testing::Test {
 protected:
  TempFolder home;
  // Shares FixedNow, so the file names it builds carry 20240301.
  gateway::DailyLog log{home.Path(), FixedNow};
  FakeView view;
};

TEST_F(MainWindowPresenterTest, ExitAsksFirstAndShutsDownOnlyOnYes) {
  // Each answer gets a fresh view and prompter, so the shutdown and hide counts start at zero.
  for (bool yes : {false, true}) {
    SCOPED_TRACE(yes ? "answered yes" : "answered no");
    FakeView v;
    FakePrompter prompter(yes);
    MainWindowPresenter presenter(v, prompter, log, FixedNow);
    presenter.OnExitClicked();
    EXPECT_EQ(prompter.questions, std::vector<std::string>{"你确定要退出接口程序吗？"});
    // A no leaves the window as it is; neither answer hides it.
    EXPECT_EQ(v.shutdowns, yes ? 1 : 0);
    EXPECT_EQ(v.hidden, 0);
  }
}

TEST_F(MainWindowPresenterTest, CloseBoxOnlyHidesTheWindow) {
  FakePrompter prompter(true);
  MainWindowPresenter presenter(view, prompter, log, FixedNow);
  presenter.OnCloseBox();
  EXPECT_EQ(view.hidden, 1);
  EXPECT_EQ(view.shutdowns, 0);
  // Closing the box never asks, even though the prompter would say yes.
  EXPECT_TRUE(prompter.questions.empty());
}

TEST_F(MainWindowPresenterTest, RequestLogShowsLinesOnlyWhileChecked) {
  FakePrompter prompter(false);
  MainWindowPresenter presenter(view, prompter, log, FixedNow);
  EXPECT_FALSE(presenter.ShowsRequestLog());  // off until the user checks it

  // A line logged before checking is dropped, not kept for later display.
  presenter.OnRequestLogged(G("08:00:00.000,10.0.0.5 ,A120\t0001 ,初始化...,A90"));
  presenter.SetShowRequestLog(true);
  presenter.OnRequestLogged(G("08:00:01.000,10.0.0.5 ,A120\t0001 ,开台成功,A90"));
  presenter.SetShowRequestLog(false);
  presenter.OnRequestLogged(G("08:00:02.000,10.0.0.5 ,A120\t0001 ,清台成功,A90"));

  // Only the line logged while checked, converted for the screen.
  EXPECT_EQ(view.requestLog,
            std::vector<std::string>{"08:00:01.000,10.0.0.5 ,A120\t0001 ,开台成功,A90"});
}

// A disconnect rewrites the row with the same device text and an empty status rather than removing
// it.
TEST_F(MainWindowPresenterTest, DeviceRowShowsActiveWhileConnectedAndClearsOnDisconnect) {
  FakePrompter prompter(false);
  MainWindowPresenter presenter(view, prompter, log, FixedNow);
  presenter.OnConnected(0, "10.0.0.5");
  presenter.OnConnected(1, "10.0.0.6");
  presenter.OnDisconnected(0, "10.0.0.5");
  presenter.OnConnected(0, "10.0.0.5");  // the same address comes back to its row
  EXPECT_EQ(view.rows, (std::vector<DeviceRow>{{0, "设备：10.0.0.5", "活动"},
                                               {1, "设备：10.0.0.6", "活动"},
                                               {0, "设备：10.0.0.5", ""},
                                               {0, "设备：10.0.0.5", "活动"}}));
}

TEST_F(MainWindowPresenterTest, LogMenuOpensTodaysOrYesterdaysDailyLog) {
  FakePrompter prompter(false);
  MainWindowPresenter presenter(view, prompter, log, FixedNow);
  presenter.OnOpenLog(LogDay::Today);
  presenter.OnOpenLog(LogDay::Yesterday);
  // Today gives 20240301, and yesterday crosses the leap day to 20240229, both under home/log.
  EXPECT_EQ(view.opened, (std::vector<std::filesystem::path>{home / "log/REVUDAD20240301.log",
                                                             home / "log/REVUDAD20240229.log"}));
}

TEST_F(MainWindowPresenterTest, LogMenuFindsTheLogFolderWhateverItsCase) {
  // An existing upper-case LOG folder is used instead of a new lower-case log.
  std::filesystem::create_directories(home / "LOG");
  FakePrompter prompter(false);
  MainWindowPresenter presenter(view, prompter, log, FixedNow);
  presenter.OnOpenLog(LogDay::Today);
  EXPECT_EQ(view.opened, std::vector<std::filesystem::path>{home / "LOG/REVUDAD20240301.log"});
}

TEST_F(MainWindowPresenterTest, CaptionStatusAndClockReachTheViewAsUtf8) {
  FakePrompter prompter(false);
  MainWindowPresenter presenter(view, prompter, log, FixedNow);
  presenter.SetCaption(G("无线点菜应用服务[7990]"));
  presenter.Status(G("启动失败。"));
  // The clock drops milliseconds: {2024,3,1,8,9,10,11} shows as 2024-03-01 08:09:10.
  presenter.OnTimer();
  EXPECT_EQ(view.captions, std::vector<std::string>{"无线点菜应用服务[7990]"});
  EXPECT_EQ(view.status, std::vector<std::string>{"启动失败。"});
  EXPECT_EQ(view.clocks, std::vector<std::string>{"2024-03-01 08:09:10"});
}

}  // namespace
}  // namespace orvanta::waiterhub::ui
