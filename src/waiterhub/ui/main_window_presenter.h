#pragma once
// What the gateway's main window shows and decides, without a screen: the caption, the status
// log, the request log behind its check box, the device list, the log menu and the exit question.
// Text handed to the view is UTF-8.
#include <filesystem>
#include <string>

#include "waiterhub/gateway/daily_log.h"

namespace orvanta::waiterhub::ui {

class Prompter {
 public:
  virtual ~Prompter() = default;
  // A yes/no question; true for yes.
  virtual bool Confirm(const std::string& question) = 0;
};

class GatewayView {
 public:
  virtual ~GatewayView() = default;
  virtual void SetCaption(const std::string& caption) = 0;
  virtual void ShowClock(const std::string& time) = 0;
  virtual void AppendStatus(const std::string& line) = 0;
  virtual void AppendRequestLog(const std::string& line) = 0;
  // Rows count from 0; a new row is added when `row` equals the current row count.
  virtual void SetDeviceRow(int row, const std::string& device, const std::string& status) = 0;
  virtual void OpenFile(const std::filesystem::path& file) = 0;
  virtual void HideToTray() = 0;
  // Starts the orderly shutdown (the window's own WM_CLOSE).
  virtual void RequestShutdown() = 0;
};

enum class LogDay { Today, Yesterday };

class MainWindowPresenter {
 public:
  MainWindowPresenter(GatewayView& view, Prompter& prompter, const gateway::DailyLog& log,
                      platform::Clock clock = platform::LocalNow);

  void SetCaption(const std::string& captionGbk);
  void OnTimer();
  void Status(const std::string& lineGbk);

  // "显示运行日志": request log lines are shown only while it is checked.
  void SetShowRequestLog(bool show) { showRequestLog_ = show; }
  bool ShowsRequestLog() const { return showRequestLog_; }
  void OnRequestLogged(const std::string& lineGbk);

  // A device's row in the list (from the connection records): "设备：" + address, with the
  // status "活动" while it is connected.
  void OnConnected(int row, const std::string& address);
  void OnDisconnected(int row, const std::string& address);

  void OnOpenLog(LogDay day);
  void OnExitClicked();
  void OnCloseBox();

 private:
  GatewayView& view_;
  Prompter& prompter_;
  const gateway::DailyLog& log_;
  platform::Clock clock_;
  bool showRequestLog_ = false;
};

}  // namespace orvanta::waiterhub::ui
