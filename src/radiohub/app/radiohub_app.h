#pragma once
// radiohub as a running Qt program: the service (radiohub/service/radiohub_service.h) with the
// bus and the termination signals watched by the event loop, the windows when there is a display,
// the status log on standard output, and an orderly end on WM_CLOSE, SIGINT or SIGTERM.
#include <QObject>
#include <functional>
#include <memory>
#include <string>

#include "radiohub/service/radiohub_service.h"
#include "windows_shell.h"

class QSocketNotifier;

namespace orvanta::radiohub::app {

struct AppOptions {
  service::ServiceOptions service;
  // The notification-area icon, the login and the main window (a display is needed).
  bool windows = false;
  // End the program when the download asked for at start is over (its outcome decides the exit
  // code), or when the station test asked for at start is over.
  bool exitAfterDownload = false;
  bool exitAfterTest = false;
};

class RadioHubApp : public QObject {
  Q_OBJECT
 public:
  explicit RadioHubApp(AppOptions options);
  ~RadioHubApp() override;

  // False (after a status line) when radiohub cannot run.
  bool Start();
  // 0 unless a download asked for with exitAfterDownload failed.
  int ExitCode() const { return service_->ExitCode(); }

  // One line on standard output with the time in front; any thread.
  static void Status(const std::string& line);

 private:
  void OnSignal();
  // Runs `work` on the user-interface thread.
  void Queue(std::function<void()> work);
  void Shutdown();
  // Shuts down and ends the event loop with `code`.
  void Exit(int code);

  AppOptions options_;
  std::unique_ptr<service::RadioHubService> service_;
  std::unique_ptr<WindowsShell> shell_;  // with windows only
  QSocketNotifier* busNotifier_ = nullptr;
  QSocketNotifier* signalNotifier_ = nullptr;
  bool stopping_ = false;
};

}  // namespace orvanta::radiohub::app
