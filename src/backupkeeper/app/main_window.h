#pragma once
// "自动备份计划列表": a thin view over PlanListPresenter. Minimising it puts it into the
// notification area; closing it is subject to the close lock.
#include <QWidget>
#include <functional>

#include "backupkeeper/ui/plan_list_presenter.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSystemTrayIcon;
class QTableWidget;

namespace orvanta::backupkeeper::app {

class MainWindow : public QWidget, public ui::PlanListView {
  Q_OBJECT

 public:
  MainWindow();
  void Attach(ui::PlanListPresenter* presenter);
  // What "添加备份计划" runs: the modal plan dialog, returning its log entry.
  void SetPlanDialogRunner(std::function<std::optional<std::string>()> runner);
  // Closes without the lock (the program is being stopped).
  void CloseForShutdown();

  // PlanListView
  void Inform(const std::string& text, const std::string& caption, ui::BoxIcon icon) override;
  bool Confirm(const std::string& text, const std::string& caption) override;
  void ShowPlans(const std::vector<ui::PlanRow>& rows) override;
  void ShowLog(const std::vector<std::string>& lines) override;
  void AppendLog(const std::string& line) override;
  void ShowServerState(const std::string& text) override;
  void ShowCloudCopy(bool ticked, const std::string& folder) override;
  std::optional<std::string> RunPlanDialog() override;
  std::optional<std::string> ChooseFolder() override;

  QTableWidget* Plans() const { return plans_; }
  QPlainTextEdit* Log() const { return log_; }
  QLineEdit* Password() const { return password_; }
  QLabel* ServerStateLabel() const { return serverState_; }
  QSystemTrayIcon* Tray() const { return tray_; }
  QCheckBox* CloudCopy() const { return cloud_; }
  QLineEdit* CloudFolder() const { return cloudFolder_; }
  QPushButton* Button(const QString& text) const;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  ui::PlanListPresenter* presenter_ = nullptr;
  std::function<std::optional<std::string>()> planDialogRunner_;
  QTableWidget* plans_ = nullptr;
  QPlainTextEdit* log_ = nullptr;
  QCheckBox* cloud_ = nullptr;
  QLineEdit* cloudFolder_ = nullptr;
  QLineEdit* password_ = nullptr;
  QLabel* clockLabel_ = nullptr;
  QLabel* serverState_ = nullptr;
  QSystemTrayIcon* tray_ = nullptr;
  bool shuttingDown_ = false;
};

}  // namespace orvanta::backupkeeper::app
