#include "radiohub_app.h"

#include <fcntl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <mutex>

#include "platform/clock.h"
#include "platform/file_names.h"
#include "platform/local_time.h"
#include "radiohub/settings/radiohub_dat.h"
#include "radiohub/translate/front_desk_messages.h"
#include "radiohub/translate/station_files.h"
#include "radiohub/translate/worker_inbox.h"
#include "radiohub/ui/leftover_files.h"
#include "text/codec.h"
#include "text/gbk_width.h"

namespace orvanta::radiohub {
namespace {

int signalPipe[2] = {-1, -1};

void OnTerminationSignal(int) {
  const char byte = 1;
  [[maybe_unused]] ssize_t n = ::write(signalPipe[1], &byte, 1);
}

}  // namespace

void RadioHubApp::Status(const std::string& line) {
  static std::mutex mutex;
  const platform::LocalTime now = platform::LocalNow();
  const std::string stamp = platform::TimeWithMillis(now);
  std::lock_guard lock(mutex);
  std::fprintf(stdout, "%s radiohub: %s\n", stamp.c_str(), line.c_str());
  std::fflush(stdout);
}

RadioHubApp::RadioHubApp(AppOptions options)
    : options_(std::move(options)), frontDesk_(options_.frontDesk) {}

RadioHubApp::~RadioHubApp() { Shutdown(); }

bool RadioHubApp::Start() {
  const std::int64_t own = ::getpid();
  try {
    bus_ = std::make_unique<platform::BusEndpoint>(own);
  } catch (const std::exception& e) {
    Status(std::string("cannot start: ") + e.what());
    return false;
  }
  if (!bus_->RegisterTitle(kProgramTitle)) Status("another radiohub holds the title \"radiohub\"");
  busNotifier_ = new QSocketNotifier(bus_->Fd(), QSocketNotifier::Read, this);
  connect(busNotifier_, &QSocketNotifier::activated, this, &RadioHubApp::OnBusReadable);

  if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) == 0) {
    signalNotifier_ = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, this);
    connect(signalNotifier_, &QSocketNotifier::activated, this, &RadioHubApp::OnSignal);
    std::signal(SIGINT, OnTerminationSignal);
    std::signal(SIGTERM, OnTerminationSignal);
  }

  const std::filesystem::path& folder = options_.programFolder;
  std::error_code ec;
  std::filesystem::create_directories(platform::ResolveName(folder, "TXT"), ec);
  if (ec) {
    Status("Cannot create " + platform::ResolveName(folder, "TXT").string());
    return false;
  }
  Status("handle " + std::to_string(own) + ", front desk " + std::to_string(frontDesk_.load()) +
         ", program folder " + folder.string());
  SendRunningNotice();
  if (const std::size_t removed = ui::DeleteLeftoverFiles(folder)) {
    Status("removed " + std::to_string(removed) + " leftover Del*.MB files");
  }

  translate::StationTable table = translate::LoadStations(folder);
  if (options_.stationTest) {
    // The grid's rows: the chosen handsets, or every handset of the stations on the port.
    std::vector<std::string> rows = options_.stationTest->handsets;
    if (rows.empty()) {
      for (const link::TMComDcj& station : table.stations) {
        if (!text::EqualsNoCase(station.PortName, options_.stationTest->port)) continue;
        for (const link::TDcjXx& h : station.Handsets) rows.push_back(h.MachineNo);
      }
    }
    testGrid_ = std::make_unique<ui::TestGrid>(rows);
  }
  for (const std::string& problem : table.problems) Status(problem);
  if (options_.windows) {
    WindowsShell::Callbacks callbacks;
    callbacks.askLogin = [this] {
      const std::int64_t desk = frontDesk_.load();
      return desk != 0 && platform::PostBusMessage(desk, {platform::kMsgExchange, 0, 10});
    };
    callbacks.startDownload = [this](const ui::DownloadPage::Start& start) {
      DownloadRequest request;
      request.port = start.port;
      for (const std::string& h : start.handsets) request.handsets.push_back(text::Utf8ToGbk(h));
      request.tables = start.tables;
      worker_->RequestDownload(std::move(request));
    };
    callbacks.stopDownload = [this] { worker_->StopDownload(); };
    callbacks.status = &RadioHubApp::Status;
    callbacks.configuredWait = std::uint16_t(settings::ReadNoAnswerInterval(folder).ms);
    callbacks.startTest = [this](const std::string& port, const std::vector<std::string>& chosen) {
      StationTestRequest request;
      request.port = port;
      for (const std::string& h : chosen) request.handsets.push_back(text::Utf8ToGbk(h));
      worker_->RequestStationTest(
          std::move(request),
          [this](int handset, ui::TestResult result) {
            QMetaObject::invokeMethod(
                this,
                [this, handset, result] {
                  if (shell_) shell_->TestResult(handset, result);
                },
                Qt::QueuedConnection);
          },
          [this] {
            QMetaObject::invokeMethod(
                this,
                [this] {
                  if (shell_) shell_->TestFinished();
                },
                Qt::QueuedConnection);
          });
    };
    callbacks.stopTest = [this] { worker_->StopStationTest(); };
    callbacks.pauseWorker = [this](bool paused) {
      if (!worker_) return;
      if (paused) {
        worker_->Pause();
      } else {
        worker_->Resume();
      }
    };
    callbacks.frameLog = [this](bool on) {
      if (worker_) worker_->SetFrameLog(on);
    };
    callbacks.waitTimeApplied = [this](std::uint16_t ms) {
      Status("no-answer interval " + std::to_string(ms) + " ms");
      if (worker_) worker_->SetNoAnswerMs(ms);
    };
    shell_ = std::make_unique<WindowsShell>(folder, table.stations, std::move(callbacks));
  }
  WorkerOptions workerOptions;
  workerOptions.programFolder = folder;
  const settings::NoAnswerSetting noAnswer = settings::ReadNoAnswerInterval(folder);
  if (!noAnswer.problem.empty()) Status(noAnswer.problem);
  workerOptions.noAnswerMs = noAnswer.ms;
  workerOptions.frameLog = options_.frameLog;
  workerOptions.downloadPauseScale = options_.downloadPauseScale;
  workerOptions.programPath = QCoreApplication::applicationFilePath().toStdString();
  Status(std::to_string(table.stations.size()) + " stations, no-answer interval " +
         std::to_string(int(workerOptions.noAnswerMs)) + " ms");
  worker_ = std::make_unique<StationWorker>(
      workerOptions, std::move(table.stations),
      [this](std::int64_t lParam) {
        const std::int64_t desk = frontDesk_.load();
        return desk != 0 && platform::PostBusMessage(desk, {platform::kMsgExchange, 0, lParam});
      },
      &RadioHubApp::Status);
  if (shell_) {
    // The windows follow on their own thread.
    StationWorker::Observers observers;
    observers.dispatched = [this](std::size_t port, const link::TMComDcj& shown) {
      QMetaObject::invokeMethod(
          this,
          [this, port, shown] {
            if (shell_) shell_->Refresh(port, shown);
          },
          Qt::QueuedConnection);
    };
    observers.downloadProgress = [this](int handset, const std::string& status) {
      QMetaObject::invokeMethod(
          this,
          [this, handset, status] {
            if (shell_) shell_->DownloadProgress(handset, status);
          },
          Qt::QueuedConnection);
    };
    // Frame lines go to the monitor page's frame log, apart from the status lines (they reach
    // standard output as well only with --frames).
    observers.frameLine = [this](const std::string& line) {
      QMetaObject::invokeMethod(
          this,
          [this, line] {
            if (shell_) shell_->FrameLine(line);
          },
          Qt::QueuedConnection);
    };
    worker_->SetObservers(std::move(observers));
  }
  if (options_.download || shell_) {
    worker_->OnDownloadFinished([this](download::DownloadOutcome outcome) {
      exitCode_ = outcome == download::DownloadOutcome::kDone ? 0 : 1;
      QMetaObject::invokeMethod(
          this,
          [this] {
            if (shell_) shell_->DownloadFinished();
          },
          Qt::QueuedConnection);
      if (options_.exitAfterDownload) {
        QMetaObject::invokeMethod(
            this,
            [this] {
              Shutdown();
              QCoreApplication::exit(exitCode_.load());
            },
            Qt::QueuedConnection);
      }
    });
  }
  worker_->Start();
  if (options_.noticePort) {
    notices_ = std::make_unique<notices::NoticeListener>(
        [this](const notices::Notice& notice) {
          worker_->PostNotice(notices::NoticeHandset(notice.text));
        },
        &RadioHubApp::Status);
    std::string error;
    if (notices_->Start(*options_.noticePort, &error)) {
      Status("message notices on TCP port " + std::to_string(notices_->Port()));
    } else {
      Status("no message notices: " + error);
      notices_.reset();
    }
  }
  if (options_.download) worker_->RequestDownload(*options_.download);
  if (options_.stationTest) {
    worker_->RequestStationTest(
        *options_.stationTest,
        [this](int handset, ui::TestResult result) { testGrid_->Record(handset, result); },
        [this] { FinishStationTest(); });
  }
  return true;
}

void RadioHubApp::FinishStationTest() {
  for (int r = 0; r < testGrid_->RowCount(); ++r) {
    std::string line;
    for (int c = 0; c < ui::TestGrid::kColumns; ++c) {
      const std::string cell = testGrid_->Cell(r, c);
      line += cell + std::string(cell.size() < 8 ? 8 - cell.size() : 1, ' ');
    }
    Status("station test | " + line);
  }
  const platform::LocalTime now = platform::LocalNow();
  const std::string date = platform::DateText(now);
  try {
    Status("station test record " +
           ui::SaveTestRecord(options_.programFolder, date, *testGrid_).string());
  } catch (const std::exception& e) {
    Status(std::string("station test record not saved: ") + e.what());
  }
  if (options_.exitAfterTest) {
    QMetaObject::invokeMethod(
        this,
        [this] {
          Shutdown();
          QCoreApplication::exit(0);
        },
        Qt::QueuedConnection);
  }
}

void RadioHubApp::SendRunningNotice() {
  const std::int64_t desk = frontDesk_.load();
  const std::int64_t own = ::getpid();
  if (desk != 0 && !platform::PostBusMessage(desk, {platform::kMsgExchange, own, own})) {
    Status("the front-desk window " + std::to_string(desk) + " did not receive the running notice");
  }
}

void RadioHubApp::OnBusReadable() {
  while (bus_) {
    std::optional<platform::BusMessage> m = bus_->TryReceive();
    if (!m) break;
    Handle(*m);
  }
}

void RadioHubApp::Handle(const platform::BusMessage& m) {
  using translate::FrontDeskEvent;
  switch (translate::ClassifyMessage(m, frontDesk_.load() != 0)) {
    case FrontDeskEvent::kIgnore:
      break;
    case FrontDeskEvent::kClose:
      Status("WM_CLOSE received");
      Shutdown();
      QCoreApplication::exit(0);
      break;
    case FrontDeskEvent::kHandOver:
      frontDesk_ = m.wParam;
      Status("front desk handed over: " + std::to_string(m.wParam));
      if (m.wParam != 0) SendRunningNotice();
      break;
    case FrontDeskEvent::kAdoptHandle:
      frontDesk_ = m.lParam;
      Status("front desk " + std::to_string(m.lParam));
      break;
    case FrontDeskEvent::kShortMessage:
      if (worker_) worker_->Inbox().Post({translate::kThreadShortMessage, m.wParam, m.lParam});
      break;
    case FrontDeskEvent::kLoginApproval:
      if (shell_) {
        shell_->LoginAnswer();
      } else {
        Status("login approval message: no login window is open");
      }
      break;
    case FrontDeskEvent::kDownloadConsent:
      if (worker_) worker_->Inbox().Post({translate::kThreadDownloadConsent, m.wParam, m.lParam});
      break;
    case FrontDeskEvent::kAnswerReady:
      if (worker_) worker_->Inbox().Post({translate::kThreadAnswer, m.wParam, m.lParam});
      break;
  }
}

void RadioHubApp::OnSignal() {
  char buffer[16];
  while (::read(signalPipe[0], buffer, sizeof buffer) > 0) {
  }
  Status("stopping on a signal");
  Shutdown();
  QCoreApplication::exit(0);
}

void RadioHubApp::Shutdown() {
  if (stopping_) return;
  stopping_ = true;
  // The windows go out of sight at once; they are destroyed with the program, after the event
  // loop (a message box may still be open on the stack).
  try {
    if (shell_) shell_->Close();
    if (notices_) notices_->Stop();
    if (worker_) worker_->Stop();
  } catch (const std::exception& e) {
    Status(std::string("while stopping: ") + e.what());
  } catch (...) {
    Status("while stopping: an unknown error");
  }
  // Whatever went wrong above, the front desk learns that radiohub is gone.
  const std::int64_t desk = frontDesk_.load();
  if (desk != 0 && !platform::PostBusMessage(desk, {platform::kMsgClose, 0, 0})) {
    Status("the front-desk window " + std::to_string(desk) + " did not receive WM_CLOSE");
  }
  Status("stopped");
}

}  // namespace orvanta::radiohub
