/*
 * Wires the windowed program together: settings loaded from the home folder feed a PlanDesk and a
 * BackupService, the PlanListPresenter drives MainWindow, and each click on add-plan builds a
 * PlanDialog with its own presenter. Scheduler reports are posted onto the window's thread before
 * they reach the presenter. RunWithWindows creates the application, turns SIGINT and SIGTERM into
 * a flag that a timer polls, and then runs the event loop.
 */
#include "windows_shell.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <atomic>
#include <csignal>

#include "backupkeeper/ui/plan_dialog_presenter.h"
#include "plan_dialog.h"
#include "platform/program_folder.h"
#include "platform/system_registry.h"

namespace orvanta::backupkeeper::app {
namespace {

// Set from the signal handler, which does nothing else; the window is closed later from the event
// loop's thread.
std::atomic<bool> endSignalled{false};
void OnEndSignal(int) { endSignalled.store(true); }

constexpr int kSignalCheckMs = 200;

}  // namespace

WindowsShell::WindowsShell(std::filesystem::path folder, const std::filesystem::path& registryPath,
                           platform::Clock clock)
    : folder_(std::move(folder)), clock_(std::move(clock)) {
  const service::Settings settings = service::LoadSettings(folder_);
  window_ = std::make_unique<MainWindow>();
  // The desk and the scheduler's service each get their own ServerLink built from the same
  // settings and registry path.
  desk_ = std::make_unique<service::PlanDesk>(folder_, service::ServerLink(settings, registryPath),
                                              clock_);
  presenter_ = std::make_unique<ui::PlanListPresenter>(
      *window_, *desk_, settings, folder_,
      std::vector<std::string>{platform::ExecutablePath().string(), "--home", folder_.string()});
  window_->Attach(presenter_.get());
  // Dialog and presenter live on the stack for one run only; Created gives the log entry of a
  // newly created plan, or nothing when the dialog was closed without one.
  window_->SetPlanDialogRunner([this]() -> std::optional<std::string> {
    PlanDialog dialog(window_.get());
    ui::PlanDialogPresenter presenter(dialog, *desk_, clock_);
    dialog.Attach(&presenter);
    presenter.Open();
    dialog.exec();
    return presenter.Created();
  });

  // The scheduler's reports come from its thread: they are queued to the window's.
  QPointer<MainWindow> window = window_.get();
  ui::PlanListPresenter* presenter = presenter_.get();
  service::ServiceEvents events;
  events.status = [window, presenter](const std::string& text) {
    QMetaObject::invokeMethod(
        window, [presenter, text] { presenter->ServerState(text); }, Qt::QueuedConnection);
  };
  events.logEntry = [window, presenter](const std::string& entry) {
    QMetaObject::invokeMethod(
        window, [presenter, entry] { presenter->Logged(entry); }, Qt::QueuedConnection);
  };
  events.plans = [window, presenter](const std::vector<plans::BackupPlan>& plans) {
    QMetaObject::invokeMethod(
        window, [presenter, plans] { presenter->PlansRead(plans); }, Qt::QueuedConnection);
  };
  service_ = std::make_unique<service::BackupService>(
      folder_, service::ServerLink(settings, registryPath), clock_, std::move(events));
  runner_ = std::make_unique<service::ServiceRunner>(*service_, clock_);
}

// Members are destroyed after this body in reverse order, runner_ first, so the service and
// presenter stay alive while Stop waits for the backup under way.
WindowsShell::~WindowsShell() {
  // The backup under way ends first; its reports queued for the window are then dropped with it.
  if (runner_) runner_->Stop();
}

// The presenter is started and the window shown before the scheduler starts, so its first reports
// find both ready.
void WindowsShell::Start() {
  presenter_->Start();
  window_->show();
  runner_->Start();
}

int RunWithWindows(int& argc, char** argv, const std::filesystem::path& folder) {
  QApplication application(argc, argv);
  QCoreApplication::setApplicationName("backupkeeper");
  std::signal(SIGINT, OnEndSignal);
  std::signal(SIGTERM, OnEndSignal);
  WindowsShell shell(folder, platform::SystemRegistryPath(folder), platform::LocalNow);
  QTimer signalCheck;
  // Polls the flag every 200 ms on the GUI thread, where closing the window is allowed; once set,
  // every later tick repeats the close request.
  QObject::connect(&signalCheck, &QTimer::timeout, [&shell] {
    if (endSignalled.load()) shell.Window().CloseForShutdown();
  });
  signalCheck.start(kSignalCheckMs);
  shell.Start();
  return application.exec();
}

}  // namespace orvanta::backupkeeper::app
