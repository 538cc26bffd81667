#pragma once
// radiohub with its windows (when a display is there and --headless is not given): the
// notification-area icon "radiohub", the main window hidden at start, the login the icon opens
// (approved by the front desk), the handset list following every request (of the station chosen
// in its menu), the frame log and the pause of the monitor page, and downloads started from the
// download page. Lives on the user-interface thread; the worker's news arrives queued.
#include <QObject>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "platform/clock.h"
#include "radiohub/link/station.h"
#include "radiohub/service/station_test.h"
#include "radiohub/ui/download_page.h"
#include "radiohub/ui/login_presenter.h"
#include "radiohub/ui/monitor_page.h"
#include "radiohub/ui/test_page.h"

class QSystemTrayIcon;

namespace orvanta::radiohub::app {

class LoginWindow;
class MainWindow;
class TestGridView;
class TestPageView;

class WindowsShell : public QObject {
  Q_OBJECT
 public:
  struct Callbacks {
    std::function<bool()> askLogin;  // posts 1280 (0, 10) to the front desk
    std::function<void(const ui::DownloadPage::Start&)> startDownload;
    std::function<void()> stopDownload;
    std::function<void(const std::string&)> status;
    // The wait-time box accepted a new no-answer interval (already stored in radiohub.dat).
    std::function<void(std::uint16_t)> waitTimeApplied;
    std::uint16_t configuredWait = 60;  // what the box shows at start
    // The test page's start/stop button: a test of the marked handsets on a port (UTF-8), and
    // its end.
    std::function<void(const std::string& port, const std::vector<std::string>& handsets)>
        startTest;
    std::function<void()> stopTest;
    // The monitor page's display button: serial traffic paused or resumed, frame lines wanted
    // or not.
    std::function<void(bool paused)> pauseWorker;
    std::function<void(bool on)> frameLog;
    // Whether the desktop has a notification area to hold the icon (asked each time the window
    // hides); unset: Qt's answer.
    std::function<bool()> notificationArea;
    // The date of a saved test record.
    platform::Clock clock = platform::LocalNow;
  };
  WindowsShell(std::filesystem::path programFolder, const std::vector<link::TMComDcj>& stations,
               Callbacks callbacks);
  ~WindowsShell() override;

  // The handsets of station `port` after a request; the list shows them when it is the chosen
  // station, else they wait for the station to be chosen.
  void Refresh(std::size_t port, const link::TMComDcj& shown);
  // A frame log line from the worker (UTF-8).
  void FrameLine(const std::string& line);
  void DownloadProgress(int handset, const std::string& status);
  void DownloadFinished();
  // A station test exchange's result, and the test's end.
  void TestResult(int handset, service::TestResult result);
  void TestFinished();
  // Message 1280 with lParam 10 from the front desk: the login's answer is in DL.Txt.
  void LoginAnswer();
  // radiohub ends: the icon goes and the windows hide (they are destroyed with the shell).
  void Close();

  MainWindow* Window() const { return window_.get(); }
  QSystemTrayIcon* TrayIcon() const { return tray_; }
  LoginWindow* Login() const { return loginWindow_; }
  TestGridView* TestGrid() const { return gridView_; }

 private:
  void OpenLogin();
  // The window goes to the notification area: hidden, the icon up to bring it back. Without a
  // notification area it is only minimised, so that it stays within reach.
  void HideToTray();
  bool NotificationArea() const;

  Callbacks callbacks_;
  ui::MonitorPage monitor_;
  ui::DownloadPage download_;
  service::TestGrid grid_;
  ui::TestPage test_;
  TestGridView* gridView_ = nullptr;
  TestPageView* testView_ = nullptr;
  ui::LoginPresenter login_;
  std::unique_ptr<MainWindow> window_;
  QSystemTrayIcon* tray_ = nullptr;
  LoginWindow* loginWindow_ = nullptr;
};

}  // namespace orvanta::radiohub::app
