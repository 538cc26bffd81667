/*
 * Runs the service inside the Qt event loop. The constructor gives the service hooks that mostly
 * post their work to the user-interface thread through Queue. Start opens the service and watches
 * two things: its bus descriptor, and a pipe fed by the SIGINT/SIGTERM handler. It also builds the
 * WindowsShell when windows are wanted and starts the worker with observers that reach shell_ only
 * through Queue. Exit and the destructor both go through Shutdown. The stopping_ flag makes
 * Shutdown act once: it hides the windows and then stops the service.
 */
#include "radiohub_app.h"

#include <fcntl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <csignal>
#include <cstdio>
#include <mutex>

#include "platform/clock.h"
#include "platform/local_time.h"
#include "text/codec.h"

namespace orvanta::radiohub::app {
namespace {

// Signal pipe: the handler writes to [1] and the event loop reads [0]. Both stay -1 until Start
// creates the pipe.
int signalPipe[2] = {-1, -1};

// Runs in signal context, so it only writes one byte with write(2), which is async-signal-safe.
// The real stop happens later in OnSignal on the event loop. The write's result is ignored: on a
// full non-blocking pipe the byte is dropped, but the bytes already there still wake the loop.
void OnTerminationSignal(int) {
  const char byte = 1;
  [[maybe_unused]] ssize_t n = ::write(signalPipe[1], &byte, 1);
}

}  // namespace

// Safe to call from any thread because the mutex keeps lines from interleaving. The time is read
// before the lock is taken. The flush makes each line appear at once, even when standard output is
// a pipe.
void RadioHubApp::Status(const std::string& line) {
  static std::mutex mutex;
  const platform::LocalTime now = platform::LocalNow();
  const std::string stamp = platform::TimeWithMillis(now);
  std::lock_guard lock(mutex);
  std::fprintf(stdout, "%s radiohub: %s\n", stamp.c_str(), line.c_str());
  std::fflush(stdout);
}

RadioHubApp::RadioHubApp(AppOptions options) : options_(std::move(options)) {
  service::ServiceHooks hooks;
  hooks.status = &RadioHubApp::Status;
  hooks.closeRequested = [this] { Exit(0); };
  if (options_.windows) {
    hooks.loginApproved = [this] {
      if (shell_) shell_->LoginAnswer();
    };
  }
  // The window update is queued first and the exit second, so with exitAfterDownload the window
  // learns of the end before the loop stops with the service's exit code.
  hooks.downloadFinished = [this](download::DownloadOutcome) {
    Queue([this] {
      if (shell_) shell_->DownloadFinished();
    });
    if (options_.exitAfterDownload) Queue([this] { Exit(service_->ExitCode()); });
  };
  // Without exitAfterTest the hook stays empty, and the end of a test leaves the program running.
  if (options_.exitAfterTest) {
    hooks.stationTestFinished = [this] { Queue([this] { Exit(0); }); };
  }
  service_ =
      std::make_unique<service::RadioHubService>(options_.service, ::getpid(), std::move(hooks));
}

RadioHubApp::~RadioHubApp() { Shutdown(); }

void RadioHubApp::Queue(std::function<void()> work) {
  QMetaObject::invokeMethod(this, std::move(work), Qt::QueuedConnection);
}

bool RadioHubApp::Start() {
  // Returns before any notifier or signal handler is installed, so a failed Open leaves nothing to
  // undo.
  if (!service_->Open()) return false;
  busNotifier_ = new QSocketNotifier(service_->BusFd(), QSocketNotifier::Read, this);
  connect(busNotifier_, &QSocketNotifier::activated, this, [this] { service_->TakeBusMessages(); });
  // If pipe2 fails, SIGINT and SIGTERM keep their default action. O_NONBLOCK keeps the handler
  // from ever blocking and lets OnSignal's drain loop end. O_CLOEXEC keeps the pipe out of any
  // exec'd child.
  if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) == 0) {
    signalNotifier_ = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, this);
    connect(signalNotifier_, &QSocketNotifier::activated, this, &RadioHubApp::OnSignal);
    std::signal(SIGINT, OnTerminationSignal);
    std::signal(SIGTERM, OnTerminationSignal);
  }

  service::StationWorker::Observers observers;
  // Without windows the observers stay empty, so the worker runs with no display callbacks and
  // shell_ stays null.
  if (options_.windows) {
    // The callbacks hold the service by reference, so they are valid only while service_ lives.
    service::RadioHubService& hub = *service_;
    WindowsShell::Callbacks callbacks;
    callbacks.askLogin = [&hub] { return hub.AskLogin(); };
    callbacks.startDownload = [&hub](const ui::DownloadPage::Start& start) {
      service::DownloadRequest request;
      request.port = start.port;
      // Handset names from the window are UTF-8, and the request takes them in GBK; this is the
      // reverse of PortsAndHandsets in windows_shell.cpp.
      for (const std::string& h : start.handsets) request.handsets.push_back(text::Utf8ToGbk(h));
      request.tables = start.tables;
      hub.Worker()->RequestDownload(std::move(request));
    };
    callbacks.stopDownload = [&hub] { hub.Worker()->StopDownload(); };
    callbacks.status = &RadioHubApp::Status;
    callbacks.clock = platform::LocalNow;
    // The configured no-answer interval is narrowed to 16 bits, the type the wait-time box works
    // with.
    callbacks.configuredWait = std::uint16_t(hub.ConfiguredNoAnswerMs());
    callbacks.startTest = [this, &hub](const std::string& port,
                                       const std::vector<std::string>& chosen) {
      service::StationTestRequest request;
      request.port = port;
      for (const std::string& h : chosen) request.handsets.push_back(text::Utf8ToGbk(h));
      // Both callbacks are posted through Queue so that shell_ is touched only on the event loop.
      hub.Worker()->RequestStationTest(
          std::move(request),
          [this](int handset, service::TestResult result) {
            Queue([this, handset, result] {
              if (shell_) shell_->TestResult(handset, result);
            });
          },
          [this] {
            Queue([this] {
              if (shell_) shell_->TestFinished();
            });
          });
    };
    callbacks.stopTest = [&hub] { hub.Worker()->StopStationTest(); };
    callbacks.pauseWorker = [&hub](bool paused) {
      // Does nothing while the service has no worker.
      if (!hub.Worker()) return;
      if (paused) {
        hub.Worker()->Pause();
      } else {
        hub.Worker()->Resume();
      }
    };
    callbacks.frameLog = [&hub](bool on) {
      if (hub.Worker()) hub.Worker()->SetFrameLog(on);
    };
    callbacks.waitTimeApplied = [&hub](std::uint16_t ms) {
      Status("no-answer interval " + std::to_string(ms) + " ms");
      if (hub.Worker()) hub.Worker()->SetNoAnswerMs(ms);
    };
    // The shell is built before StartWorker, so the first queued refresh already finds a window.
    shell_ = std::make_unique<WindowsShell>(options_.service.programFolder, service_->Stations(),
                                            std::move(callbacks));
    // The windows follow on their own thread.
    observers.dispatched = [this](std::size_t port, const link::TMComDcj& shown) {
      Queue([this, port, shown] {
        if (shell_) shell_->Refresh(port, shown);
      });
    };
    observers.downloadProgress = [this](int handset, const std::string& status) {
      Queue([this, handset, status] {
        if (shell_) shell_->DownloadProgress(handset, status);
      });
    };
    // Frame lines go to the monitor page's frame log, apart from the status lines (they reach
    // standard output as well only with --frames).
    observers.frameLine = [this](const std::string& line) {
      Queue([this, line] {
        if (shell_) shell_->FrameLine(line);
      });
    };
  }
  service_->StartWorker(std::move(observers));
  return true;
}

void RadioHubApp::OnSignal() {
  char buffer[16];
  // Reads until the non-blocking pipe is empty, so the notifier does not fire again for bytes
  // already handled. Repeated signals are harmless because Shutdown runs once.
  while (::read(signalPipe[0], buffer, sizeof buffer) > 0) {
  }
  Status("stopping on a signal");
  Exit(0);
}

void RadioHubApp::Exit(int code) {
  // The service is stopped before the event loop is asked to return with `code`.
  Shutdown();
  QCoreApplication::exit(code);
}

void RadioHubApp::Shutdown() {
  // Exit and the destructor both land here; the flag makes the second call a no-op.
  if (stopping_) return;
  stopping_ = true;
  // The windows go out of sight at once; they are destroyed with the program, after the event
  // loop (a message box may still be open on the stack).
  try {
    if (shell_) shell_->Close();
  } catch (const std::exception& e) {
    Status(std::string("while stopping: ") + e.what());
  }
  service_->Stop();
}

}  // namespace orvanta::radiohub::app
