#pragma once
// The program with its windows: the main window over its presenter, the plan dialog, and the
// scheduler on a thread of its own whose reports reach the window through Qt's event queue.
#include <QObject>
#include <filesystem>
#include <memory>

#include "backupkeeper/service/backup_service.h"
#include "backupkeeper/service/plan_desk.h"
#include "backupkeeper/service/service_runner.h"
#include "backupkeeper/ui/plan_list_presenter.h"
#include "main_window.h"
#include "platform/clock.h"

namespace orvanta::backupkeeper::app {

class WindowsShell : public QObject {
  Q_OBJECT

 public:
  WindowsShell(std::filesystem::path folder, const std::filesystem::path& registryPath,
               platform::Clock clock);
  ~WindowsShell() override;

  // Shows the main window and starts the scheduler.
  void Start();
  MainWindow& Window() { return *window_; }
  ui::PlanListPresenter& Presenter() { return *presenter_; }

 private:
  std::filesystem::path folder_;
  platform::Clock clock_;
  std::unique_ptr<MainWindow> window_;
  std::unique_ptr<service::PlanDesk> desk_;
  std::unique_ptr<ui::PlanListPresenter> presenter_;
  std::unique_ptr<service::BackupService> service_;
  std::unique_ptr<service::ServiceRunner> runner_;
};

int RunWithWindows(int& argc, char** argv, const std::filesystem::path& folder);

}  // namespace orvanta::backupkeeper::app
