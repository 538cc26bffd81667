#pragma once
// shoplink with its windows: the floating status window whose timer drives the bridge, the
// administration main window in the notification area, the front desk's messages from the bus.
// The bridge's work runs on one thread of its own so the windows keep answering while it waits.
#include <QObject>
#include <cstdint>
#include <filesystem>
#include <memory>

#include "platform/message_bus.h"
#include "platform/serial_worker.h"
#include "shoplink/ui/admin_window_presenter.h"
#include "shoplink/ui/status_window_presenter.h"

class QSocketNotifier;
class QTimer;

namespace orvanta::shoplink::app {

class AdminWindow;
class StatusWindow;

class WindowsShell : public QObject {
  Q_OBJECT
 public:
  WindowsShell(std::filesystem::path folder, std::int64_t frontDeskHandle);
  ~WindowsShell() override;

  // The start-up: the bus endpoint, the status window shown, the main window created (the store
  // prepared, the handle announced). False, with the reason on standard error, when it cannot run.
  bool Start();

 private:
  void OnBus();
  // The orderly end: the timer stopped, the bridge's running job finished, then the event loop
  // ends.
  void End();

  std::filesystem::path folder_;
  std::int64_t frontDeskHandle_;
  std::unique_ptr<platform::BusEndpoint> bus_;
  QSocketNotifier* busNotifier_ = nullptr;
  QTimer* signalCheck_ = nullptr;
  std::unique_ptr<StatusWindow> statusWindow_;
  std::unique_ptr<AdminWindow> adminWindow_;
  std::unique_ptr<ui::AdminWindowPresenter> admin_;
  std::unique_ptr<ui::StatusWindowPresenter> status_;
  // Declared last: stopped first, so no job outlives what it uses.
  std::unique_ptr<platform::SerialWorker> worker_;
};

// Runs shoplink with its windows until it ends; the exit code.
int RunWithWindows(int& argc, char** argv, const std::filesystem::path& folder,
                   std::int64_t frontDeskHandle);

}  // namespace orvanta::shoplink::app
