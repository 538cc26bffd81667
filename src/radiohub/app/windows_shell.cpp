/*
 * Builds and drives the display side: a tray icon, the login dialog, and the MainWindow with its
 * monitor, download and station-test pages. The constructor builds the presenters from the station
 * list and the test grid from the first port's handsets, then the test views and the main window,
 * and routes their hooks to callbacks_. The update methods forward to presenters and window;
 * RadioHubApp posts most of them to the user-interface thread. The window starts hidden: a tray
 * click opens the login, and hiding returns to the tray, or minimises when there is no
 * notification area.
 */
#include "windows_shell.h"

#include <QApplication>
#include <QStyle>
#include <QSystemTrayIcon>
#include <chrono>

#include "login_window.h"
#include "main_window.h"
#include "platform/local_time.h"
#include "test_grid_view.h"
#include "test_page_view.h"
#include "text/codec.h"
#include "text/gbk_width.h"

namespace orvanta::radiohub::app {
namespace {

// Converts each station's GBK machine numbers to UTF-8 in order. Stations with equal port names
// stay separate entries.
std::vector<ui::StationHandsets> PortsAndHandsets(const std::vector<link::TMComDcj>& stations) {
  std::vector<ui::StationHandsets> out;
  for (const link::TMComDcj& s : stations) {
    ui::StationHandsets entry{s.PortName, {}};
    for (const link::TDcjXx& h : s.Handsets) entry.handsets.push_back(text::GbkToUtf8(h.MachineNo));
    out.push_back(std::move(entry));
  }
  return out;
}

// Gathers the handsets of every station whose port equals the first station's, ignoring case, so
// "COM1" and "com1" merge. Calls front(), so the list must not be empty.
std::vector<std::string> FirstPortHandsets(const std::vector<link::TMComDcj>& stations) {
  std::vector<std::string> out;
  for (const link::TMComDcj& s : stations) {
    if (!text::EqualsNoCase(s.PortName, stations.front().PortName)) continue;
    for (const link::TDcjXx& h : s.Handsets) out.push_back(text::GbkToUtf8(h.MachineNo));
  }
  return out;
}

// A steady clock, unaffected by changes to the wall clock, gives the login its millisecond
// timings.
double SteadyMs() {
  return std::chrono::duration<double, std::milli>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

WindowsShell::WindowsShell(std::filesystem::path programFolder,
                           const std::vector<link::TMComDcj>& stations, Callbacks callbacks)
    : callbacks_(std::move(callbacks)),
      monitor_(stations),
      download_(PortsAndHandsets(stations)),
      grid_(stations.empty() ? std::vector<std::string>{} : FirstPortHandsets(stations)),
      test_(PortsAndHandsets(stations)),
      login_(programFolder, ui::LoginHooks{callbacks_.askLogin, SteadyMs}) {
  auto* testView = new TestGridView(
      grid_, programFolder, [this] { return test_.Running(); },
      [this] { return platform::DateText(callbacks_.clock()); });
  testView->SetWaitTime(callbacks_.configuredWait, callbacks_.waitTimeApplied);
  gridView_ = testView;
  TestPageView::Hooks hooks;
  hooks.downloadRuns = [this] { return download_.Running(); };
  hooks.start = [this](const ui::TestPage::Press& press) {
    if (callbacks_.startTest) callbacks_.startTest(press.port, press.handsets);
  };
  hooks.stop = [this] {
    if (callbacks_.stopTest) callbacks_.stopTest();
  };
  testView_ = new TestPageView(test_, grid_, testView, std::move(hooks));
  window_ = std::make_unique<MainWindow>(
      monitor_, download_, testView_, [this] { return test_.Running(); }, callbacks_.startDownload,
      callbacks_.stopDownload);
  window_->SetMonitorHooks({callbacks_.pauseWorker, callbacks_.frameLog});
  // The hide button, the frame's close and a minimise all hide the window to the icon.
  window_->SetHideHook([this] { HideToTray(); });
  tray_ = new QSystemTrayIcon(QApplication::style()->standardIcon(QStyle::SP_ComputerIcon), this);
  tray_->setToolTip(QStringLiteral("radiohub"));
  connect(tray_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
    // Only a plain click (Trigger) opens the login; other activations are ignored.
    if (r == QSystemTrayIcon::Trigger) OpenLogin();
  });
  if (NotificationArea()) {
    tray_->show();
    if (callbacks_.status) callbacks_.status("windows: radiohub waits in the notification area");
  } else if (callbacks_.status) {
    // Nothing can open the window then; the handsets are served all the same.
    callbacks_.status("windows: no notification area, so the window cannot be opened");
  }
}

WindowsShell::~WindowsShell() {
  // Hides the icon and deletes a login window that is still open.
  if (tray_) tray_->hide();
  delete loginWindow_;
}

bool WindowsShell::NotificationArea() const {
  return callbacks_.notificationArea ? callbacks_.notificationArea()
                                     : QSystemTrayIcon::isSystemTrayAvailable();
}

void WindowsShell::HideToTray() {
  if (NotificationArea()) {
    // The minimised flag is cleared before hiding, so a later show brings the window back at
    // normal size.
    window_->setWindowState(window_->windowState() & ~Qt::WindowMinimized);
    window_->hide();
    tray_->show();
  } else if (!window_->isMinimized()) {
    window_->showMinimized();
  }
}

// Only hides. The windows are destroyed with the shell, after the event loop.
void WindowsShell::Close() {
  tray_->hide();
  if (loginWindow_) loginWindow_->hide();
  window_->hide();
}

void WindowsShell::OpenLogin() {
  if (loginWindow_) {
    // A second tray click raises the open login instead of opening another.
    loginWindow_->raise();
    return;
  }
  loginWindow_ = new LoginWindow(login_, window_.get());
  // The window is shown behind the login, and the icon hides while the window is visible.
  window_->show();
  tray_->hide();
  connect(loginWindow_, &QDialog::finished, this, [this](int result) {
    if (result != QDialog::Accepted) {
      // A login that is not accepted sends the window back to the tray.
      HideToTray();
    } else if (callbacks_.status) {
      callbacks_.status("windows: login accepted");
    }
    // deleteLater is used because the dialog itself is emitting finished. Clearing the pointer
    // lets the next click build a new login.
    loginWindow_->deleteLater();
    loginWindow_ = nullptr;
  });
  // open() returns at once; the result arrives through finished.
  loginWindow_->open();
}

void WindowsShell::LoginAnswer() {
  if (loginWindow_) loginWindow_->AnswerArrived();
}

void WindowsShell::Refresh(std::size_t port, const link::TMComDcj& shown) {
  window_->RefreshHandsets(monitor_.Refresh(port, shown));
}

void WindowsShell::FrameLine(const std::string& line) { window_->AddFrameLine(line); }

void WindowsShell::DownloadProgress(int handset, const std::string& status) {
  download_.SetStatus(handset, status);
  window_->RefreshDownload();
}

void WindowsShell::TestResult(int handset, service::TestResult result) {
  // The grid view redraws only when Record reports a change.
  if (grid_.Record(handset, result)) gridView_->Refresh();
}

void WindowsShell::TestFinished() { testView_->TestFinished(); }

void WindowsShell::DownloadFinished() {
  download_.Finished();
  window_->RefreshDownload();
}

}  // namespace orvanta::radiohub::app
