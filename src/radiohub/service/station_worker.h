#pragma once
// The worker thread that does all serial input and output: it opens the stations' ports, waits on
// them, on its message queue and on the link's next deadline (never sleeping in a loop), feeds
// the link engine, and runs the translator for every complete request. A port that goes away
// (a closed pseudo-terminal, an unplugged adapter) is closed and opened again every second until
// it is back; the other stations are served meanwhile.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "radiohub/download/download_engine.h"
#include "radiohub/download/progress_log.h"
#include "radiohub/link/link_engine.h"
#include "radiohub/notices/line_budget.h"
#include "radiohub/service/station_test.h"
#include "radiohub/translate/trans_txt.h"
#include "radiohub/translate/worker_inbox.h"

namespace orvanta::radiohub::service {

struct WorkerOptions {
  std::filesystem::path programFolder;
  double noAnswerMs = link::LinkEngine::kDefaultNoAnswerMs;
  std::chrono::milliseconds answerBound = translate::TOperateFile::kAnswerBound;
  std::chrono::milliseconds reopenInterval{1000};
  bool frameLog = false;  // every frame as a hex line in the status log, from the start
  // Scales the pauses a download leaves the handsets after each record (1: as real handsets need
  // them; 0: none, for handset-sim).
  double downloadPauseScale = 1.0;
  // The program file, the section of the assertion entries that exceptions caught in the link
  // layer and the worker loop leave in the error log radiohub.txt; empty: none are written.
  std::filesystem::path programPath;
};

// A station test of handsets on one port.
struct StationTestRequest {
  std::string port;                   // a station's port name (letter case ignored)
  std::vector<std::string> handsets;  // handset numbers on that port; empty: all of them
  int cycles = 0;                     // 0: until stopped
};

// A download of lookup tables to handsets of one station port.
struct DownloadRequest {
  std::string port;                   // a station's port name (letter case ignored)
  std::vector<std::string> handsets;  // handset numbers on that port; empty: all of them
  std::vector<int> tables;            // table indexes 2..11
};

class StationWorker {
 public:
  // `announce` posts message 1280 (0, lParam) to the front desk; `status` receives status lines
  // (UTF-8) from the worker thread.
  StationWorker(WorkerOptions options, std::vector<link::TMComDcj> stations,
                std::function<bool(std::int64_t)> announce,
                std::function<void(const std::string&)> status);
  // Stops the thread and closes the ports.
  ~StationWorker();
  StationWorker(const StationWorker&) = delete;
  StationWorker& operator=(const StationWorker&) = delete;

  // What the windows follow; set before Start. Both run on the worker thread.
  struct Observers {
    // After every dispatched request: the station's handsets (number, waiter, login) as now.
    std::function<void(std::size_t port, const link::TMComDcj& handsets)> dispatched;
    // A download target's status text changed (UTF-8).
    std::function<void(int handset, const std::string& status)> downloadProgress;
    // A frame log line (hex bytes, a blank, "Tx"/"Rx" and the port name) while SetFrameLog is on.
    std::function<void(const std::string& line)> frameLine;
  };
  void SetObservers(Observers observers) { observers_ = std::move(observers); }

  // Opens the ports and starts the thread.
  void Start();
  // Ends the thread (the answer wait in progress ends at once) and closes the ports.
  void Stop();
  // Where the main thread forwards the front desk's messages.
  translate::WorkerInbox& Inbox() { return inbox_; }

  // Any thread: the download starts at the worker's next step (polling stops until it ends); a
  // request while one runs is refused in the status log. `finished` runs on the worker thread
  // with the outcome when the download ends.
  void RequestDownload(DownloadRequest request);
  // Any thread: the running download ends at its next check.
  void StopDownload();
  void OnDownloadFinished(std::function<void(download::DownloadOutcome)> finished);
  // Any thread: the station test starts at the worker's next step (polling stops meanwhile).
  // `result` runs on the worker thread after each exchange, `finished` when the test ends.
  void RequestStationTest(StationTestRequest request,
                          std::function<void(int handset, TestResult)> result,
                          std::function<void()> finished);
  void StopStationTest();
  // Any thread: the no-answer interval (the wait-time box) from the worker's next step on.
  void SetNoAnswerMs(double ms);
  // Any thread: a message waits for every station's first handset numbered `handset`; it is
  // polled with code 3 at its next turn.
  void PostNotice(int handset);
  // At most this many waiting messages are counted per handset.
  static constexpr int kMaxPendingMessages = 99;

  // Any thread: from the worker's next step on no byte is read from or written to any port and
  // nothing times out, until Resume; the front desk's messages are still taken. An exchange cut
  // short by the pause ends by the link's own time-outs after Resume, which also discards the
  // bytes that arrived meanwhile.
  void Pause();
  void Resume();
  bool Paused() const { return paused_.load(); }
  // Any thread: hands every frame to Observers::frameLine while on.
  void SetFrameLog(bool on) { frameLogView_.store(on, std::memory_order_relaxed); }

 private:
  struct Port {
    int fd = -1;
    double nextOpen = 0;    // ms tick of the next attempt while closed
    bool reported = false;  // a failure was logged since the last success
  };

  void Run();
  void OpenPort(std::size_t index, bool first);
  void ClosePort(std::size_t index, const std::string& why);
  void ReadPort(std::size_t index);
  void Write(std::size_t index, std::string_view frame);
  // False when a quit was posted.
  bool DrainInbox();
  void BeginDownload();
  void RaisePending(int handset, std::int64_t notices);
  void BeginStationTest();
  // The frame log of a download or test on the port held in `port`.
  std::function<void(std::string_view, std::string_view)> PortFrameLog(const std::size_t& port);
  // Whether frames are logged at all: one atomic load when nobody watches.
  bool FrameLogWanted() const {
    return options_.frameLog || frameLogView_.load(std::memory_order_relaxed);
  }
  void LogFrame(std::string_view frame, std::string_view label);
  void Wake();
  // Discards what arrived on the ports while paused.
  void DiscardInput();
  // The handsets chosen on `port` (all of them when `chosen` is empty) and the index of the
  // station whose port carries the frames (`last`: the last station on it, else the first).
  bool ChooseTargets(const std::string& port, const std::vector<std::string>& chosen, bool last,
                     std::size_t* index, std::vector<std::uint8_t>* targets);
  void EndDownload();
  void ReportTarget(std::size_t target);
  double Now() const;
  void Status(const std::string& line) const;
  // An assertion entry in radiohub.txt for an exception caught in `unit` at source line `line`.
  void Assertion(const std::string& message, const char* unit, int line) const;

  WorkerOptions options_;
  translate::WorkerInbox inbox_;
  std::function<bool(std::int64_t)> announce_;
  std::function<void(const std::string&)> status_;
  std::unique_ptr<link::LinkEngine> link_;
  std::unique_ptr<translate::TTransTxt> translator_;
  std::vector<Port> ports_;
  int wakeFd_ = -1;
  std::atomic<double> noAnswerRequest_{0};  // > 0: a new interval waits for the next step
  std::atomic<bool> paused_{false};
  std::atomic<bool> frameLogView_{false};
  // Notices for handsets this restaurant does not have: a few lines each interval, then a count.
  notices::LineBudget unknownHandsetLines_{"notices for handsets that are not here"};
  std::chrono::steady_clock::time_point epoch_ = std::chrono::steady_clock::now();
  std::thread thread_;

  std::mutex downloadMutex_;
  std::optional<DownloadRequest> requested_;  // guarded by downloadMutex_
  std::function<void(download::DownloadOutcome)> downloadFinished_;
  std::unique_ptr<download::DownloadEngine> download_;  // while a download runs
  download::ProgressLog progressLog_;                   // which steps the status log shows
  std::size_t downloadPort_ = 0;

  Observers observers_;
  std::optional<StationTestRequest> testRequested_;  // guarded by downloadMutex_
  std::function<void(int, TestResult)> testResult_;
  std::function<void()> testFinished_;
  std::unique_ptr<StationTestRunner> test_;  // while a station test runs
  std::size_t testPort_ = 0;
};

}  // namespace orvanta::radiohub::service
