/*
 * Runs radiohub's life cycle behind a headless shell. Open sets up the bus endpoint, the TXT
 * folder, the running notice, the leftover cleanup and the station table, and builds the test
 * grid. StartWorker must come after Open: it moves the loaded stations into the StationWorker,
 * starts the notice listener and issues the download and station test that were asked for. The
 * front-desk handle is atomic because bus handling and callbacks on the worker thread both read
 * it. Stop runs once, shuts the listener and the worker, and then tells the front desk.
 */
#include "radiohub/service/radiohub_service.h"

#include <exception>
#include <system_error>
#include <utility>

#include "platform/file_names.h"
#include "platform/local_time.h"
#include "radiohub/service/leftover_files.h"
#include "radiohub/settings/radiohub_dat.h"
#include "radiohub/translate/front_desk_messages.h"
#include "radiohub/translate/station_files.h"
#include "radiohub/translate/worker_inbox.h"
#include "text/gbk_width.h"

namespace orvanta::radiohub::service {

// The handle is returned even when posting the hand-over message fails; the message carries the
// front desk in wParam.
std::optional<std::int64_t> HandOverToRunning(std::int64_t frontDesk) {
  const std::optional<std::int64_t> running = platform::FindBusWindow(kProgramTitle);
  if (running) platform::PostBusMessage(*running, {translate::kMsgHandOver, frontDesk, 0});
  return running;
}

// frontDesk_ is read from options_ after the move, which works because options_ is declared before
// frontDesk_ and so is initialised first.
RadioHubService::RadioHubService(ServiceOptions options, std::int64_t own, ServiceHooks hooks,
                                 platform::Clock clock)
    : options_(std::move(options)),
      own_(own),
      hooks_(std::move(hooks)),
      clock_(std::move(clock)),
      frontDesk_(options_.frontDesk) {}

// Stop acts only on its first call, so the destructor does no harm after an explicit Stop.
RadioHubService::~RadioHubService() { Stop(); }

void RadioHubService::Status(const std::string& line) const {
  if (hooks_.status) hooks_.status(line);
}

platform::Loaded<> RadioHubService::Open() {
  try {
    bus_ = std::make_unique<platform::BusEndpoint>(own_);
  } catch (const std::exception& e) {
    const std::string reason = std::string("cannot start: ") + e.what();
    Status(reason);
    return platform::Loaded<>::Failed(reason);
  }
  // Losing the title only costs later starts the hand-over; start-up continues.
  if (!bus_->RegisterTitle(kProgramTitle)) Status("another radiohub holds the title \"radiohub\"");

  const std::filesystem::path& folder = options_.programFolder;
  std::error_code ec;
  std::filesystem::create_directories(platform::ResolveName(folder, "TXT"), ec);
  if (ec) {
    const std::string reason = "Cannot create " + platform::ResolveName(folder, "TXT").string();
    Status(reason);
    return platform::Loaded<>::Failed(reason);
  }
  Status("handle " + std::to_string(own_) + ", front desk " + std::to_string(frontDesk_.load()) +
         ", program folder " + folder.string());
  // The running notice goes out before the cleanup and the station load, so the front desk hears
  // from radiohub even when the station table fails.
  SendRunningNotice();
  if (const std::size_t removed = DeleteLeftoverFiles(folder)) {
    Status("removed " + std::to_string(removed) + " leftover Del*.MB files");
  }

  // A failed station load does not fail Open: stations_ stays empty and the reason is only
  // reported below, after the grid has been built.
  platform::Loaded<translate::StationTable> table = translate::LoadStations(folder);
  if (table) stations_ = std::move(table.Value().stations);
  if (options_.stationTest) {
    // The grid's rows: the chosen handsets, or every handset of the stations on the port.
    std::vector<std::string> rows = options_.stationTest->handsets;
    // For example, with no chosen handsets and port "COM2", every handset of each station whose
    // PortName equals "com2" in any letter case becomes a row; when none match, TestGrid adds its
    // empty row.
    if (rows.empty()) {
      for (const link::TMComDcj& station : stations_) {
        if (!text::EqualsNoCase(station.PortName, options_.stationTest->port)) continue;
        for (const link::TDcjXx& h : station.Handsets) rows.push_back(h.MachineNo);
      }
    }
    testGrid_ = std::make_unique<TestGrid>(rows);
  }
  if (!table) {
    Status(table.Reason());
  } else {
    for (const std::string& problem : table.Value().problems) Status(problem);
  }
  return platform::Loaded<>::Ok();
}

double RadioHubService::ConfiguredNoAnswerMs() const {
  return settings::NoAnswerIntervalMs(options_.programFolder);
}

void RadioHubService::StartWorker(StationWorker::Observers observers) {
  WorkerOptions workerOptions;
  workerOptions.programFolder = options_.programFolder;
  // If reading the interval fails, the reason is reported and kDefaultNoAnswerMs is used instead.
  const platform::Loaded<double> noAnswer = settings::ReadNoAnswerInterval(options_.programFolder);
  if (!noAnswer) Status(noAnswer.Reason());
  workerOptions.noAnswerMs = noAnswer.ValueOr(settings::kDefaultNoAnswerMs);
  workerOptions.frameLog = options_.frameLog;
  workerOptions.downloadPauseScale = options_.downloadPauseScale;
  workerOptions.programPath = options_.programPath;
  Status(std::to_string(stations_.size()) + " stations, no-answer interval " +
         std::to_string(int(workerOptions.noAnswerMs)) + " ms");
  // The exchange callback reads the current front desk each time, so a later hand-over takes
  // effect. It reports false when no desk is known.
  worker_ = std::make_unique<StationWorker>(
      workerOptions, std::move(stations_),
      [this](std::int64_t lParam) {
        const std::int64_t desk = frontDesk_.load();
        return desk != 0 && platform::PostBusMessage(desk, {platform::kMsgExchange, 0, lParam});
      },
      hooks_.status);
  // A moved-from vector is left in an unspecified state, so it is cleared to make Stations() empty
  // from here on.
  stations_.clear();
  worker_->SetObservers(std::move(observers));
  // exitCode_ is set before the shell's hook runs, so ExitCode is already correct inside
  // downloadFinished. kDone gives 0 and any other outcome gives 1.
  if (options_.download || hooks_.downloadFinished) {
    worker_->OnDownloadFinished([this](download::DownloadOutcome outcome) {
      exitCode_ = outcome == download::DownloadOutcome::kDone ? 0 : 1;
      if (hooks_.downloadFinished) hooks_.downloadFinished(outcome);
    });
  }
  worker_->Start();
  if (options_.noticePort) {
    // The listener's callback posts into worker_, which is why the worker is created and started
    // first.
    notices_ = std::make_unique<notices::NoticeListener>(
        [this](const notices::Notice& notice) {
          worker_->PostNotice(notices::NoticeHandset(notice.text));
        },
        hooks_.status);
    const platform::Loaded<> listening = notices_->Start(*options_.noticePort);
    if (listening) {
      Status("message notices on TCP port " + std::to_string(notices_->Port()));
    } else {
      Status("no message notices: " + listening.Reason());
      // Resetting the listener on failure leaves notices_ null, so Stop skips it.
      notices_.reset();
    }
  }
  if (options_.download) worker_->RequestDownload(*options_.download);
  if (options_.stationTest) {
    // The result and finish callbacks use testGrid_. It exists only because Open built it from the
    // same stationTest option.
    worker_->RequestStationTest(
        *options_.stationTest,
        [this](int handset, TestResult result) { testGrid_->Record(handset, result); },
        [this] { FinishStationTest(); });
  }
}

void RadioHubService::FinishStationTest() {
  for (int r = 0; r < testGrid_->RowCount(); ++r) {
    std::string line;
    for (int c = 0; c < TestGrid::kColumns; ++c) {
      const std::string cell = testGrid_->Cell(r, c);
      // Cells are padded by byte count to 8, with at least one space. "12" gets 6 spaces, while
      // the UTF-8 header "已发送" (9 bytes) gets 1.
      line += cell + std::string(cell.size() < 8 ? 8 - cell.size() : 1, ' ');
    }
    Status("station test | " + line);
  }
  // A failed save is only reported; stationTestFinished is still called afterwards.
  try {
    Status(
        "station test record " +
        SaveTestRecord(options_.programFolder, platform::DateText(clock_()), *testGrid_).string());
  } catch (const std::exception& e) {
    Status(std::string("station test record not saved: ") + e.what());
  }
  if (hooks_.stationTestFinished) hooks_.stationTestFinished();
}

void RadioHubService::SendRunningNotice() {
  const std::int64_t desk = frontDesk_.load();
  // Both wParam and lParam carry radiohub's own handle. Nothing is posted while no front desk is
  // known.
  if (desk != 0 && !platform::PostBusMessage(desk, {platform::kMsgExchange, own_, own_})) {
    Status("the front-desk window " + std::to_string(desk) + " did not receive the running notice");
  }
}

// Returns -1 before Open, or after the endpoint could not be created.
int RadioHubService::BusFd() const { return bus_ ? bus_->Fd() : -1; }

void RadioHubService::TakeBusMessages() {
  // Messages are drained until TryReceive finds none, so one readable event on BusFd handles
  // everything queued.
  while (bus_) {
    std::optional<platform::BusMessage> m = bus_->TryReceive();
    if (!m) break;
    Handle(*m);
  }
}

void RadioHubService::Handle(const platform::BusMessage& m) {
  using translate::FrontDeskEvent;
  // Whether a front desk is known is passed in, so the same message can be classified differently
  // before and after one is adopted.
  switch (translate::ClassifyMessage(m, frontDesk_.load() != 0)) {
    case FrontDeskEvent::kIgnore:
      break;
    case FrontDeskEvent::kClose:
      Status("WM_CLOSE received");
      if (hooks_.closeRequested) {
        hooks_.closeRequested();
      } else {
        Stop();
      }
      break;
    case FrontDeskEvent::kHandOver:
      frontDesk_ = m.wParam;
      Status("front desk handed over: " + std::to_string(m.wParam));
      // A hand-over to 0 forgets the front desk and sends no notice.
      if (m.wParam != 0) SendRunningNotice();
      break;
    case FrontDeskEvent::kAdoptHandle:
      // Adopting takes the handle from lParam and, unlike a hand-over, sends no running notice.
      frontDesk_ = m.lParam;
      Status("front desk " + std::to_string(m.lParam));
      break;
    case FrontDeskEvent::kShortMessage:
      // Messages meant for the worker are dropped until StartWorker has created it.
      if (worker_) worker_->Inbox().Post({translate::kThreadShortMessage, m.wParam, m.lParam});
      break;
    case FrontDeskEvent::kLoginApproval:
      if (hooks_.loginApproved) {
        hooks_.loginApproved();
      } else {
        Status("login approval message: no login window is open");
      }
      break;
    case FrontDeskEvent::kDownloadConsent:
      if (worker_) worker_->Inbox().Post({translate::kThreadDownloadConsent, m.wParam, m.lParam});
      break;
    case FrontDeskEvent::kAnswerReady:
      if (worker_) worker_->Inbox().Post({platform::kMsgExchange, m.wParam, m.lParam});
      break;
  }
}

bool RadioHubService::AskLogin() {
  const std::int64_t desk = frontDesk_.load();
  // The login request is kMsgExchange with wParam 0 and lParam 10.
  return desk != 0 && platform::PostBusMessage(desk, {platform::kMsgExchange, 0, 10});
}

void RadioHubService::Stop() {
  // exchange makes the check and the mark one step, so concurrent callers cannot both run the
  // shutdown.
  if (stopped_.exchange(true)) return;
  try {
    // The listener stops first because its callback posts into the worker.
    if (notices_) notices_->Stop();
    if (worker_) worker_->Stop();
  } catch (const std::exception& e) {
    Status(std::string("while stopping: ") + e.what());
  } catch (...) {
    Status("while stopping: an unknown error");
  }
  // Whatever went wrong above, the front desk learns that radiohub is gone.
  const std::int64_t desk = frontDesk_.load();
  // This runs after both catch blocks, so the front desk is told even when stopping threw.
  if (desk != 0 && !platform::PostBusMessage(desk, {platform::kMsgClose, 0, 0})) {
    Status("the front-desk window " + std::to_string(desk) + " did not receive WM_CLOSE");
  }
  Status("stopped");
}

}  // namespace orvanta::radiohub::service
