#pragma once
// The gateway's main window: a thin view over MainWindowPresenter. Closing it with the close box
// hides it to the notification area; the exit button asks first.
#include <QMainWindow>

#include "waiterhub/ui/main_window_presenter.h"

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QSystemTrayIcon;
class QTableWidget;

namespace orvanta::waiterhub::app {

class MainWindow : public QMainWindow, public ui::GatewayView, public ui::Prompter {
  Q_OBJECT
 public:
  explicit MainWindow(QWidget* parent = nullptr);
  ~MainWindow() override;

  // The presenter the window's controls report to; set once, before the window is shown.
  void Attach(ui::MainWindowPresenter* presenter) { presenter_ = presenter; }

  // GatewayView
  void SetCaption(const std::string& caption) override;
  void ShowClock(const std::string& time) override;
  void AppendStatus(const std::string& line) override;
  void AppendRequestLog(const std::string& line) override;
  void SetDeviceRow(int row, const std::string& device, const std::string& status) override;
  void OpenFile(const std::filesystem::path& file) override;
  void HideToTray() override;
  void RequestShutdown() override;
  // Prompter
  bool Confirm(const std::string& question) override;

 signals:
  void shutdownRequested();
  void firstShown();
  void settingsRequested();  // "系统设置"
  void padToolsRequested();  // "资料管理(&P)"

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  ui::MainWindowPresenter* presenter_ = nullptr;
  QLabel* clock_ = nullptr;
  QPlainTextEdit* status_ = nullptr;
  QPlainTextEdit* requests_ = nullptr;
  QCheckBox* showRequests_ = nullptr;
  QTableWidget* devices_ = nullptr;
  QSystemTrayIcon* tray_ = nullptr;
  bool shown_ = false;
  bool quitting_ = false;
};

}  // namespace orvanta::waiterhub::app
