/*
 * Runs one worker thread that owns every station's serial port and drives the link engine, a
 * download or a station test through a single ppoll loop. Run waits on the eventfd written by the
 * inbox wake hook and by Wake. Unless paused, it also waits on each open port and until the active
 * engine's next deadline or a closed port's reopen time. Read bytes go to the download if one
 * runs, else the test, else the link engine, which calls back into Write, the translator and the
 * frame log through hooks set in the constructor. Other threads only post inbox messages, flip
 * atomics or leave requests under downloadMutex_, which the worker picks up in DrainInbox.
 */
#include "radiohub/service/station_worker.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <utility>

#include "platform/clock.h"
#include "platform/file_names.h"
#include "platform/files.h"
#include "radiohub/link/wire_format.h"
#include "radiohub/service/error_log.h"
#include "radiohub/service/serial_port.h"
#include "text/codec.h"
#include "text/gbk_width.h"
#include "text/lines.h"

namespace orvanta::radiohub::service {
namespace {

// The driver's input queue is 4096 bytes; more waiting means nobody read it for a long time.
constexpr int kMaxQueuedInput = 4096;
// A frame is at most a few hundred bytes; a port that takes longer than this to accept one is
// stuck.
constexpr int kWriteWaitMs = 200;
// A table file larger than this is not a handset's lookup table.
constexpr std::size_t kMaxTableFile = std::size_t{16} * 1024 * 1024;

// Gives the text EndDownload puts in its status line; kRunning and any unlisted value fall through
// to "running".
const char* OutcomeText(download::DownloadOutcome outcome) {
  switch (outcome) {
    case download::DownloadOutcome::kNoConsent:
      return "the front desk did not agree within 5 s; nothing was sent";
    case download::DownloadOutcome::kDone:
      return "finished";
    case download::DownloadOutcome::kAllFailed:
      return "下载失败! (no handset was left)";
    case download::DownloadOutcome::kStopped:
      return "stopped by the operator";
    case download::DownloadOutcome::kRunning:
      break;
  }
  return "running";
}

}  // namespace

// ports_ is sized from stations before stations is moved into the link engine, giving one Port per
// station index; link_ is built before translator_ because the translator takes a reference to it
// and to inbox_.
StationWorker::StationWorker(WorkerOptions options, std::vector<link::TMComDcj> stations,
                             std::function<bool(std::int64_t)> announce,
                             std::function<void(const std::string&)> status)
    : options_(std::move(options)), announce_(std::move(announce)), status_(std::move(status)) {
  ports_.resize(stations.size());
  link::LinkHooks hooks;
  hooks.write = [this](std::size_t port, std::string_view frame) { Write(port, frame); };
  hooks.dispatch = [this](std::size_t port) {
    // A translator exception becomes a status line and an assertion entry and is not passed on to
    // the link engine.
    try {
      translator_->Dispatch(port);
    } catch (const std::exception& e) {
      Status(std::string("request failed: ") + e.what());
      Assertion(e.what(), "MultCom_Operate", __LINE__);
    }
    if (observers_.dispatched) {
      // Only what the handset list shows, not the answers in flight.
      const link::TMComDcj& station = link_->Station(port);
      // A fresh station holding only each handset's number, waiter name and login flag; every
      // other field keeps its default.
      link::TMComDcj shown;
      shown.PortName = station.PortName;
      for (const link::TDcjXx& h : station.Handsets) {
        link::TDcjXx copy;
        copy.MachineNo = h.MachineNo;
        copy.EmployeeName = h.EmployeeName;
        copy.LoggedIn = h.LoggedIn;
        shown.Handsets.push_back(std::move(copy));
      }
      observers_.dispatched(port, shown);
    }
  };
  hooks.clock = [this] { return Now(); };
  // Always installed: the monitor page switches the log on and off while the worker runs.
  hooks.logFrame = [this](std::string_view frame, std::string_view label) {
    if (FrameLogWanted()) LogFrame(frame, label);
  };
  link_ = std::make_unique<link::LinkEngine>(std::move(stations), std::move(hooks));
  link_->SetNoAnswerMs(options_.noAnswerMs);
  translate::TranslatorHooks translatorHooks;
  translatorHooks.announce = announce_;
  translatorHooks.status = status_;
  translator_ = std::make_unique<translate::TTransTxt_Tjst>(
      options_.programFolder, *link_, inbox_, std::move(translatorHooks), options_.answerBound);
  // The eventfd is a counter: each write adds 1 and one read in DrainInbox returns and clears the
  // sum, so many posts wake ppoll once; non-blocking so neither side waits.
  wakeFd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  // The hook captures the descriptor by value rather than this; the destructor clears the hook
  // before closing that descriptor.
  inbox_.SetWakeHook([fd = wakeFd_] {
    const std::uint64_t one = 1;
    [[maybe_unused]] ssize_t n = ::write(fd, &one, sizeof one);
  });
}

// The thread is joined before the hook is cleared and the eventfd closed, so the loop never waits
// on a closed descriptor.
StationWorker::~StationWorker() {
  Stop();
  inbox_.SetWakeHook({});
  if (wakeFd_ >= 0) ::close(wakeFd_);
}

// Milliseconds since construction on the steady clock, e.g. 1.5 s after the worker was built gives
// 1500.0; every deadline, nextOpen and hook clock uses this scale.
double StationWorker::Now() const {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - epoch_)
      .count();
}

void StationWorker::Status(const std::string& line) const {
  if (status_) status_(line);
}

void StationWorker::Assertion(const std::string& message, const char* unit, int line) const {
  // With no program path no entry is written; otherwise it carries the local time.
  if (options_.programPath.empty()) return;
  WriteAssertionEntry(options_.programFolder, options_.programPath, message, unit, line,
                      platform::LocalNow());
}

// Ports are opened and the initial poll sent on the calling thread before the worker thread
// exists, so the two never use ports_ or the link at once.
void StationWorker::Start() {
  for (std::size_t i = 0; i < ports_.size(); ++i) OpenPort(i, true);
  link_->InitialPoll();
  thread_ = std::thread([this] { Run(); });
}

void StationWorker::Stop() {
  // The quit message wakes ppoll through the inbox hook; a second Stop finds the thread not
  // joinable and every fd already -1.
  if (thread_.joinable()) {
    inbox_.Post({translate::kThreadQuit, 0, 0});
    thread_.join();
  }
  for (std::size_t i = 0; i < ports_.size(); ++i) {
    if (ports_[i].fd >= 0) {
      ::close(ports_[i].fd);
      ports_[i].fd = -1;
    }
  }
}

void StationWorker::OpenPort(std::size_t index, bool first) {
  Port& port = ports_[index];
  const std::string& name = link_->Station(index).PortName;
  // A station with no port name is never opened, and Run never schedules it for reopening.
  if (name.empty()) return;
  // Set before the attempt, so a failure waits reopenInterval (1000 ms by default) before Run
  // tries again.
  port.nextOpen = Now() + double(options_.reopenInterval.count());
  // Looked up on every attempt: a replugged adapter often comes back under another device name,
  // and the operator points ports.ini at it without restarting.
  const std::filesystem::path path = ResolvePortPath(options_.programFolder, name);
  const platform::Loaded<int> fd =
      path.empty() ? platform::Loaded<int>::Failed("no device configured in ports.ini")
                   : OpenSerialPort(path);
  if (!fd) {
    // One line per outage: reported stays true until an open succeeds, so the retries stay silent.
    if (!port.reported) {
      Status("打开通信端口(" + name + ")错误! " + path.string() + ": " + fd.Reason() +
             (first ? "; its handsets are not served until it can be opened" : ""));
      port.reported = true;
    }
    return;
  }
  port.fd = fd.Value();
  port.reported = false;
  Status("station " + name + " on " + path.string() + ": " +
         std::to_string(link_->Station(index).Handsets.size()) + " handsets");
  // At start the initial poll begins every station's turn; later the station resumes at once.
  if (first) {
    link_->Station(index).Open = true;
  } else {
    link_->SetPortOpen(index, true);
  }
}

void StationWorker::ClosePort(std::size_t index, const std::string& why) {
  Port& port = ports_[index];
  // Closing an already closed port does nothing.
  if (port.fd < 0) return;
  ::close(port.fd);
  port.fd = -1;
  // The reopen clock restarts here, e.g. a port lost at 5000 ms is tried again at 6000 ms with the
  // default interval.
  port.nextOpen = Now() + double(options_.reopenInterval.count());
  link_->SetPortOpen(index, false);
  Status("station " + link_->Station(index).PortName + " lost (" + why +
         "); trying to open it again every second");
}

void StationWorker::LogFrame(std::string_view frame, std::string_view label) {
  const std::string line = link::FrameLogLine(frame, label);
  // The same line can go both to the status log (frameLog option) and to the observer (view flag).
  if (options_.frameLog) Status(line);
  if (frameLogView_.load(std::memory_order_relaxed) && observers_.frameLine) {
    observers_.frameLine(line);
  }
}

// Wakes ppoll without posting a message, so Run re-reads the pause flag and the no-answer request.
void StationWorker::Wake() {
  const std::uint64_t one = 1;
  if (wakeFd_ >= 0) [[maybe_unused]]
    ssize_t n = ::write(wakeFd_, &one, sizeof one);
}

void StationWorker::Pause() {
  paused_.store(true);
  Wake();
}

void StationWorker::Resume() {
  paused_.store(false);
  Wake();
}

void StationWorker::DiscardInput() {
  for (const Port& port : ports_) {
    // TCIFLUSH drops bytes received but not yet read.
    if (port.fd >= 0) ::tcflush(port.fd, TCIFLUSH);
  }
}

void StationWorker::Write(std::size_t index, std::string_view frame) {
  Port& port = ports_[index];
  // A download or test started while paused sends nothing; its time-outs repeat the frame.
  if (port.fd < 0 || paused_.load()) return;
  int queued = 0;
  // Unread input is flushed from both queues before sending, so the answer read afterwards does
  // not start with bytes that came earlier.
  if (::ioctl(port.fd, FIONREAD, &queued) == 0 && queued > 0) ::tcflush(port.fd, TCIOFLUSH);
  // Loops until the whole frame is written: partial writes advance the view, EINTR retries, EAGAIN
  // waits up to 200 ms for room; a zero-byte write, a failed or timed-out wait or any other error
  // closes the port.
  while (!frame.empty()) {
    const ssize_t n = ::write(port.fd, frame.data(), frame.size());
    if (n > 0) {
      frame.remove_prefix(std::size_t(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) {
      pollfd p{port.fd, POLLOUT, 0};
      if (::poll(&p, 1, kWriteWaitMs) > 0 && !(p.revents & (POLLERR | POLLHUP))) continue;
    }
    // An errno of 0, e.g. after a write that returned 0, is reported as EIO.
    ClosePort(index, std::string("write: ") + std::strerror(errno ? errno : EIO));
    return;
  }
}

void StationWorker::ReadPort(std::size_t index) {
  Port& port = ports_[index];
  int queued = 0;
  // More than 4096 queued bytes are flushed unread and nothing is delivered this pass.
  if (::ioctl(port.fd, FIONREAD, &queued) == 0 && queued > kMaxQueuedInput) {
    ::tcflush(port.fd, TCIFLUSH);
    Status("station " + link_->Station(index).PortName + ": input queue overflow discarded");
    return;
  }
  char buffer[kMaxQueuedInput];
  // One read takes at most 4096 bytes; anything left keeps POLLIN raised for the next ppoll.
  const ssize_t n = ::read(port.fd, buffer, sizeof buffer);
  if (n > 0) {
    // While a download runs only its port is listened to; the others' bytes are dropped.
    if (download_) {
      if (index == downloadPort_) download_->Receive(std::string_view(buffer, std::size_t(n)));
    } else if (test_) {
      if (index == testPort_) test_->Receive(std::string_view(buffer, std::size_t(n)));
    } else {
      link_->Receive(index, std::string_view(buffer, std::size_t(n)));
    }
  } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
    ClosePort(index, n == 0 ? "end of file" : std::strerror(errno));
  }
}

bool StationWorker::DrainInbox() {
  std::uint64_t count = 0;
  // The counter is cleared before the queue is taken, so a post landing after TakeAll writes again
  // and wakes the next ppoll.
  [[maybe_unused]] ssize_t n = ::read(wakeFd_, &count, sizeof count);
  for (const translate::ThreadMessage& m : inbox_.TakeAll()) {
    // A quit returns at once, leaving the messages after it unhandled.
    if (m.msg == translate::kThreadQuit) return false;
    // An answer notice outside a wait is late: its request has had the busy notice.
    if (m.msg == translate::kThreadShortMessage) translator_->ReadShortMessages();
    if (m.msg == translate::kThreadDownloadStart) BeginDownload();
    if (m.msg == translate::kThreadTestStart) BeginStationTest();
    if (m.msg == translate::kThreadTestStop && test_) test_->Stop();
    if (m.msg == translate::kThreadDownloadStop && download_) download_->Stop();
    // Consent counts only with lParam 11, the value askConsent announces, and only while a
    // download exists.
    if (m.msg == translate::kThreadDownloadConsent && m.lParam == 11 && download_) {
      download_->Consent();
    }
  }
  for (const translate::NoticeCount& n : inbox_.TakeNotices()) RaisePending(n.handset, n.count);
  // A quit posted while these were handled also ends the loop.
  return !inbox_.QuitPosted();
}

void StationWorker::RequestDownload(DownloadRequest request) {
  {
    std::lock_guard lock(downloadMutex_);
    // A second request before the worker takes this one replaces it.
    requested_ = std::move(request);
  }
  inbox_.Post({translate::kThreadDownloadStart, 0, 0});
}

std::function<void(std::string_view, std::string_view)> StationWorker::PortFrameLog(
    const std::size_t& port) {
  // The port is held by reference to the member, so each frame is labelled with the station whose
  // index downloadPort_ or testPort_ holds when it is logged.
  return [this, &port](std::string_view frame, std::string_view direction) {
    if (FrameLogWanted()) LogFrame(frame, std::string(direction) + link_->Station(port).PortName);
  };
}

void StationWorker::PostNotice(int handset) { inbox_.Post({translate::kThreadNotice, handset, 0}); }

void StationWorker::RaisePending(int handset, std::int64_t notices) {
  int raised = 0;
  // No handset is numbered 0, 254 or above.
  for (link::TMComDcj& station : link_->Stations()) {
    // Out of range, no station is touched, raised stays 0 and the unknown-handset line follows.
    if (handset < 1 || handset > 253) break;
    for (link::TDcjXx& h : station.Handsets) {
      if (h.Number() != handset) continue;
      // Both the added count and the total are capped at 99: 90 pending plus 20 notices gives
      // min(90 + 20, 99) = 99.
      h.PendingMessages = int(std::min<std::int64_t>(
          h.PendingMessages + std::min<std::int64_t>(notices, kMaxPendingMessages),
          kMaxPendingMessages));
      ++raised;
      break;  // the station's first handset with that number
    }
  }
  // The line budget limits these lines; Run writes its summary of the held-back ones.
  if (raised == 0 && unknownHandsetLines_.Allow(std::chrono::steady_clock::now())) {
    Status("notice for handset " + std::to_string(handset) + ": no such handset" +
           (notices > 1 ? " (" + std::to_string(notices) + " notices)" : std::string()));
  }
}

bool StationWorker::ChooseTargets(const std::string& portName,
                                  const std::vector<std::string>& chosen, bool last,
                                  std::size_t* index, std::vector<std::uint8_t>* targets) {
  std::optional<std::size_t> port;
  std::vector<std::string> onPort;
  // Handsets of every station on a matching port are gathered; with stations 0 and 2 on one port,
  // last=true picks 2 and last=false picks 0.
  for (std::size_t i = 0; i < link_->Stations().size(); ++i) {
    const link::TMComDcj& station = link_->Station(i);
    if (!text::EqualsNoCase(station.PortName, portName)) continue;
    if (!port || last) port = i;
    for (const link::TDcjXx& handset : station.Handsets) onPort.push_back(handset.MachineNo);
  }
  if (!port) {
    Status("refused: no station on port " + portName);
    return false;
  }
  // A single unknown or zero-numbered entry refuses the whole request; numbers mapping to the same
  // byte are kept once; targets is appended to, so callers pass it empty.
  for (const std::string& number : chosen.empty() ? onPort : chosen) {
    const std::uint8_t n = link::HandsetNumber(number);
    const bool known = std::any_of(onPort.begin(), onPort.end(), [&](const std::string& m) {
      return link::HandsetNumber(m) == n;
    });
    if (n == 0 || !known) {
      Status("refused: no handset " + text::GbkToUtf8(number) + " on port " + portName);
      return false;
    }
    if (std::find(targets->begin(), targets->end(), n) == targets->end()) targets->push_back(n);
  }
  // Reached only when nothing was chosen and the port has no handsets.
  if (targets->empty()) {
    Status("refused: 请选中要接收的点菜机!");
    return false;
  }
  *index = *port;
  return true;
}

void StationWorker::RequestStationTest(StationTestRequest request,
                                       std::function<void(int, TestResult)> result,
                                       std::function<void()> finished) {
  {
    std::lock_guard lock(downloadMutex_);
    testRequested_ = std::move(request);
    testResult_ = std::move(result);
    testFinished_ = std::move(finished);
  }
  inbox_.Post({translate::kThreadTestStart, 0, 0});
}

void StationWorker::StopStationTest() { inbox_.Post({translate::kThreadTestStop, 0, 0}); }

void StationWorker::SetNoAnswerMs(double ms) {
  noAnswerRequest_.store(ms);
  Wake();
}

void StationWorker::BeginStationTest() {
  std::optional<StationTestRequest> request;
  {
    std::lock_guard lock(downloadMutex_);
    // The request is taken before the checks, so a refused one is dropped, not retried.
    request = std::exchange(testRequested_, std::nullopt);
  }
  if (!request) return;
  if (download_) {
    Status("station test refused: 请先停止下载");
    return;
  }
  if (test_) {
    Status("station test refused: a test runs");
    return;
  }
  std::size_t port = 0;
  std::vector<std::uint8_t> targets;
  // last=true: the test uses the last station on the port, a download the first.
  if (!ChooseTargets(request->port, request->handsets, true, &port, &targets)) return;
  StationTestRunner::Hooks hooks;
  hooks.clock = [this] { return Now(); };
  // testPort_ is assigned below before Start, so the first frame already goes to the chosen port.
  hooks.write = [this](std::string_view frame) { Write(testPort_, frame); };
  hooks.result = [this](int handset, TestResult result) {
    if (testResult_) testResult_(handset, result);
  };
  hooks.logFrame = PortFrameLog(testPort_);
  testPort_ = port;
  Status("station test of " + std::to_string(targets.size()) + " handsets on " +
         link_->Station(port).PortName + "; polling stops until it ends");
  // Polling stops because Run ticks only the test while test_ exists.
  test_ = std::make_unique<StationTestRunner>(std::move(targets), link_->NoAnswerMs(),
                                              request->cycles, std::move(hooks));
  test_->Start();
}

void StationWorker::StopDownload() { inbox_.Post({translate::kThreadDownloadStop, 0, 0}); }

void StationWorker::OnDownloadFinished(std::function<void(download::DownloadOutcome)> finished) {
  downloadFinished_ = std::move(finished);
}

void StationWorker::BeginDownload() {
  std::optional<DownloadRequest> request;
  {
    std::lock_guard lock(downloadMutex_);
    request = std::exchange(requested_, std::nullopt);
  }
  if (!request) return;
  if (download_) {
    Status("download refused: another download runs");
    return;
  }
  std::size_t port = 0;
  std::vector<std::uint8_t> targets;
  if (test_) {
    Status("download refused: 请先停止测试!");
    return;
  }
  // The busy checks run before ChooseTargets, so a refused request writes one line only.
  if (!ChooseTargets(request->port, request->handsets, false, &port, &targets)) return;
  if (request->tables.empty()) {
    Status("download refused: 请选中需要下载的内容!");
    return;
  }

  download::DownloadTiming timing;
  timing.searchNoAnswerMs = link_->NoAnswerMs();
  timing.pauseScale = options_.downloadPauseScale;
  download::DownloadHooks hooks;
  hooks.clock = [this] { return Now(); };
  hooks.write = [this](std::string_view frame) { Write(downloadPort_, frame); };
  // False when no announce callback is set.
  hooks.askConsent = [this] { return announce_ && announce_(11); };
  // Reads the table file up to 16 MiB and drops trailing empty lines; an unreadable file yields an
  // empty vector.
  hooks.loadTable = [this](const download::DownloadTable& table) {
    std::vector<std::string> lines;
    const auto path = platform::ResolveName(options_.programFolder, download::TableFileName(table));
    if (const auto bytes = platform::ReadFile(path, kMaxTableFile)) {
      lines = text::SplitLinesCopy(*bytes);
      while (!lines.empty() && lines.back().empty()) lines.pop_back();
    } else {
      Status(std::string("download: ") + table.name + "表.Txt cannot be read; one blank record");
    }
    // A file holding only empty lines gives no count line.
    if (!lines.empty()) {
      Status(std::string("download: ") + table.name + ", " + std::to_string(lines.size()) +
             " records");
    }
    return lines;
  };
  hooks.progress = [this](std::size_t target) { ReportTarget(target); };
  hooks.logFrame = PortFrameLog(downloadPort_);
  // Set before Start, since the write hook and frame log read it.
  downloadPort_ = port;
  std::string names;
  for (std::uint8_t n : targets) names += (names.empty() ? "" : ",") + std::to_string(n);
  Status("download to handsets " + names + " on " + link_->Station(port).PortName +
         ": asking the front desk; polling stops until it ends");
  // The progress log starts fresh for every download.
  progressLog_ = download::ProgressLog();
  download_ = std::make_unique<download::DownloadEngine>(std::move(targets), request->tables,
                                                         timing, std::move(hooks));
  download_->Start();
  // Start may already end the download, so it is ended here rather than after the loop's next
  // tick.
  if (download_->Finished()) EndDownload();
}

void StationWorker::ReportTarget(std::size_t target) {
  const download::DownloadEngine::Target& t = download_->Targets()[target];
  if (observers_.downloadProgress) observers_.downloadProgress(t.number, t.status);
  // Record by record would flood the log: a table's first and last record, and how far it got
  // at each tenth or second in between.
  if (t.status.rfind("正在下载...", 0) == 0 &&
      !progressLog_.Due(download_->CurrentTable(), download_->CurrentRecord(),
                        download_->RecordCount(), Now())) {
    return;
  }
  Status("download: handset " + std::to_string(t.number) + " " + t.status);
}

void StationWorker::EndDownload() {
  const download::DownloadOutcome outcome = download_->Outcome();
  // f refers into the engine, so the line is built before reset.
  const download::DownloadEngine::Figures& f = download_->Counts();
  Status(std::string("download ") + OutcomeText(outcome) + ": " + std::to_string(f.recordsSent) +
         " record frames (" + std::to_string(f.recordsRepeated) + " repeated), " +
         std::to_string(f.bytesOut) + " bytes out, " + std::to_string(f.bytesIn) +
         " in; polling resumes");
  download_.reset();
  // The callback runs after download_ is cleared, so the next pass polls again.
  if (downloadFinished_) downloadFinished_(outcome);
}

void StationWorker::Run() {
  std::vector<pollfd> fds;
  std::vector<std::size_t> owners;
  bool wasPaused = false;
  while (true) {
    // While paused only the message queue is watched: no port is read, nothing times out.
    const bool paused = paused_.load();
    if (paused != wasPaused) {
      wasPaused = paused;
      // Input that came while paused is flushed before the ports are watched again.
      if (!paused) DiscardInput();
      Status(paused ? "serial traffic paused" : "serial traffic resumed");
    }
    fds.clear();
    owners.clear();
    fds.push_back({wakeFd_, POLLIN, 0});
    // Only the active engine's deadline counts, download before test before link; paused means
    // none, so ppoll waits for the eventfd alone.
    double next = paused      ? HUGE_VAL
                  : download_ ? download_->NextDeadline()
                  : test_     ? test_->NextDeadline()
                              : link_->NextDeadline();
    for (std::size_t i = 0; i < ports_.size() && !paused; ++i) {
      if (ports_[i].fd >= 0) {
        fds.push_back({ports_[i].fd, POLLIN, 0});
        owners.push_back(i);
      } else if (!link_->Station(i).PortName.empty()) {
        // A closed port pulls the wait in to its reopen time.
        next = std::min(next, ports_[i].nextOpen);
      }
    }
    timespec timeout{};
    timespec* wait = nullptr;
    // With no finite deadline wait stays null and ppoll blocks until a descriptor is ready.
    if (std::isfinite(next)) {
      // Just past the deadline, so that the interval has run out when the link looks.
      const double ms = std::max(0.0, next - Now()) + 0.1;
      timeout.tv_sec = time_t(ms / 1000);
      timeout.tv_nsec = long(std::fmod(ms, 1000.0) * 1e6);
      wait = &timeout;
    }
    const int ready = ::ppoll(fds.data(), fds.size(), wait, nullptr);
    // Any error other than EINTR ends the thread; the ports stay open until Stop.
    if (ready < 0 && errno != EINTR) {
      Status(std::string("wait failed: ") + std::strerror(errno));
      return;
    }
    try {
      if (fds[0].revents & POLLIN) {
        if (!DrainInbox()) return;
      }
      // The exchange takes the latest requested interval once and resets the request to 0.
      if (const double ms = noAnswerRequest_.exchange(0); ms > 0) link_->SetNoAnswerMs(ms);
      // While paused no port is read, nothing ticks and no port is reopened.
      if (paused) continue;
      for (std::size_t k = 1; k < fds.size(); ++k) {
        const std::size_t index = owners[k - 1];
        // Skips a port closed earlier in this pass by ReadPort or Write.
        if (ports_[index].fd != fds[k].fd) continue;  // closed meanwhile
        if (fds[k].revents & POLLIN) {
          ReadPort(index);
        } else if (fds[k].revents & (POLLHUP | POLLERR | POLLNVAL)) {
          ClosePort(index, "hang-up");
        }
      }
      // One engine ticks per pass, in the same order as the deadline choice.
      if (download_) {
        download_->Tick();
        if (download_->Finished()) EndDownload();
      } else if (test_) {
        test_->Tick();
        if (test_->Finished()) {
          Status("station test ended after " + std::to_string(test_->CyclesDone()) +
                 " cycles; polling resumes");
          test_.reset();
          if (testFinished_) testFinished_();
        }
      } else {
        link_->Tick();
      }
      const double now = Now();
      // Reopening comes after the ticks, so a station found back resumes its turn through
      // SetPortOpen.
      for (std::size_t i = 0; i < ports_.size(); ++i) {
        if (ports_[i].fd < 0 && !link_->Station(i).PortName.empty() && now >= ports_[i].nextOpen) {
          OpenPort(i, false);
        }
      }
    } catch (const std::exception& e) {
      Status(std::string("serial link error: ") + e.what());
      Assertion(e.what(), "U_LessThread", __LINE__);
      // A download that failed this way ends; polling takes over again.
      if (test_) {
        test_.reset();
        Status("station test abandoned; polling resumes");
        if (testFinished_) testFinished_();
      }
      if (download_) {
        download_.reset();
        Status("download abandoned; polling resumes");
        if (downloadFinished_) downloadFinished_(download::DownloadOutcome::kStopped);
      }
    }
    // The held-back unknown-handset lines are summed up once their interval has passed.
    if (auto summary = unknownHandsetLines_.Summary(std::chrono::steady_clock::now())) {
      Status(*summary);
    }
    // A quit posted while this pass ran ends the loop without another wait.
    if (inbox_.QuitPosted()) return;
  }
}

}  // namespace orvanta::radiohub::service
