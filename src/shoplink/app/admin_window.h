#pragma once
// The administration main window "资料维护": a thin view over AdminWindowPresenter. It starts
// hidden with its icon in the notification area; the close box only hides it.
#include <QMainWindow>
#include <QPointer>

#include "shoplink/ui/admin_window_presenter.h"

class QMdiArea;
class QMdiSubWindow;
class QPlainTextEdit;
class QSystemTrayIcon;

namespace orvanta::shoplink::app {

class AdminWindow : public QMainWindow, public ui::AdminView {
  Q_OBJECT
 public:
  explicit AdminWindow(QWidget* parent = nullptr);
  ~AdminWindow() override;

  // The presenter the menu and the tray report to; set once, before anything is shown.
  void Attach(ui::AdminWindowPresenter* presenter) { presenter_ = presenter; }
  QSystemTrayIcon* Tray() const { return tray_; }

  // ui::AdminView
  void AppendMessage(const std::string& line) override;
  void HideToTray() override;
  void RestoreFromTray() override;
  void ShowSettingsDialog(settings::SettingsDialogPresenter& dialog) override;
  void OpenFile(const std::filesystem::path& file) override;
  void ShowRowWindow(ui::RowTable& table) override;
  void OpenTableWindow(store::Database& db) override;
  void OpenOrderManager(ui::OrderWindowOpening how) override;
  void ShowDishWindow(const std::filesystem::path& folder) override;
  // The dish window while it is open.
  QWidget* DishWindowShown() const { return dishWindow_; }
  void EndProgram() override;

 signals:
  void endRequested();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  ui::AdminWindowPresenter* presenter_ = nullptr;
  QMdiArea* area_ = nullptr;
  // The order manager "历史订单" opens, reused while it is open.
  QPointer<QMdiSubWindow> orderHistory_;
  QPlainTextEdit* memo_ = nullptr;
  QSystemTrayIcon* tray_ = nullptr;
  QPointer<QWidget> dishWindow_;
  bool ending_ = false;
};

}  // namespace orvanta::shoplink::app
