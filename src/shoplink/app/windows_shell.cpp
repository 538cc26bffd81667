#include "windows_shell.h"

#include <unistd.h>

#include <QApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <atomic>
#include <csignal>
#include <iostream>

#include "admin_window.h"
#include "shoplink/store/raw_printer.h"
#include "status_window.h"

namespace orvanta::shoplink::app {
namespace {

std::atomic<bool> endSignalled{false};
void OnEndSignal(int) { endSignalled.store(true); }

constexpr int kSignalCheckMs = 200;

}  // namespace

WindowsShell::WindowsShell(std::filesystem::path folder, std::int64_t frontDeskHandle)
    : folder_(std::move(folder)), frontDeskHandle_(frontDeskHandle) {}

WindowsShell::~WindowsShell() {
  if (worker_) worker_->Stop();
  status_.reset();
  admin_.reset();  // the service writes its closing line
  statusWindow_.reset();
  adminWindow_.reset();
}

bool WindowsShell::Start() {
  const std::int64_t own = ::getpid();
  // Before the window is on the bus: whoever finds it there may end it with a signal.
  std::signal(SIGINT, OnEndSignal);
  std::signal(SIGTERM, OnEndSignal);
  try {
    bus_ = std::make_unique<platform::BusEndpoint>(own);
  } catch (const std::exception& e) {
    std::cerr << "shoplink: " << e.what() << "\n";
    return false;
  }
  worker_ = std::make_unique<platform::SerialWorker>();
  ui::Dispatch dispatch;
  dispatch.toBridge = [this](ui::Job job) { worker_->Post(std::move(job)); };
  dispatch.toWindow = [this](ui::Job job) {
    QMetaObject::invokeMethod(this, std::move(job), Qt::QueuedConnection);
  };

  statusWindow_ = std::make_unique<StatusWindow>();
  adminWindow_ = std::make_unique<AdminWindow>();
  ui::AdminOptions options;
  options.folder = folder_;
  options.ownHandle = own;
  options.frontDeskHandle = frontDeskHandle_;
  options.poster = [](std::int64_t handle, const platform::BusMessage& m) {
    return platform::PostBusMessage(handle, m);
  };
  options.installedPrinters = store::InstalledPrinters;
  try {
    admin_ = std::make_unique<ui::AdminWindowPresenter>(*adminWindow_, options, dispatch);
  } catch (const std::exception& e) {
    std::cerr << "shoplink: " << e.what() << "\n";
    return false;
  }
  adminWindow_->Attach(admin_.get());
  status_ = std::make_unique<ui::StatusWindowPresenter>(*statusWindow_, *admin_, dispatch);
  statusWindow_->Attach(status_.get());
  connect(adminWindow_.get(), &AdminWindow::endRequested, this, &WindowsShell::End);

  busNotifier_ = new QSocketNotifier(bus_->Fd(), QSocketNotifier::Read, this);
  connect(busNotifier_, &QSocketNotifier::activated, this, &WindowsShell::OnBus);

  signalCheck_ = new QTimer(this);
  connect(signalCheck_, &QTimer::timeout, this, [this] {
    if (endSignalled.load()) admin_->EndProgram();
  });
  signalCheck_->start(kSignalCheckMs);

  // Without a notification area the main window would be out of reach: it starts minimised,
  // before the status window, which stays above it.
  if (adminWindow_->Tray() == nullptr) adminWindow_->showMinimized();
  statusWindow_->show();
  statusWindow_->raise();
  status_->OnShown();
  return true;
}

void WindowsShell::OnBus() {
  while (auto m = bus_->TryReceive()) admin_->OnBusMessage(*m);
}

void WindowsShell::End() {
  statusWindow_->StopTimer();
  statusWindow_->Release();
  statusWindow_->hide();
  adminWindow_->hide();
  // The job the bridge runs now (a tick) ends first; the bus stays open so that the front desk's
  // answer can still end its wait. exit(), not quit(): quit() first asks every window to close,
  // the tray icon's included, and a window that refuses keeps the program.
  const bool queued = worker_->Post([this] {
    QMetaObject::invokeMethod(
        this, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
  });
  if (!queued) QCoreApplication::exit(0);
}

int RunWithWindows(int& argc, char** argv, const std::filesystem::path& folder,
                   std::int64_t frontDeskHandle) {
  QApplication application(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);  // closing a window only hides it
  QCoreApplication::setApplicationName("shoplink");
  WindowsShell shell(folder, frontDeskHandle);
  if (!shell.Start()) return 1;
  return application.exec();
}

}  // namespace orvanta::shoplink::app
