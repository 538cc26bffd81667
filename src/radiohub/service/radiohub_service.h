#pragma once
// radiohub without windows or an event loop: the front desk's messages on the bus, the program
// folder at start-up, the stations and their settings, the station worker, the message notices
// and an orderly stop that tells the front desk radiohub is gone. A shell waits on BusFd and
// calls TakeBusMessages; everything else runs on the worker's and the listener's own threads.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/loaded.h"
#include "platform/message_bus.h"
#include "radiohub/link/station.h"
#include "radiohub/notices/notice_listener.h"
#include "radiohub/service/station_test.h"
#include "radiohub/service/station_worker.h"

namespace orvanta::radiohub::service {

// The title other radiohub starts look for to hand their front-desk handle over.
inline constexpr const char* kProgramTitle = "radiohub";

// A second start: when a radiohub already runs, `frontDesk` is handed over to it (message 1924)
// and its window handle returned; nullopt when none runs.
std::optional<std::int64_t> HandOverToRunning(std::int64_t frontDesk);

struct ServiceOptions {
  std::filesystem::path programFolder;
  // The program file: the section of the error log's assertion entries (empty: none are written).
  std::filesystem::path programPath;
  std::int64_t frontDesk = 0;
  bool frameLog = false;
  // A download started as soon as the stations are served (headless use and scripts).
  std::optional<DownloadRequest> download;
  double downloadPauseScale = 1.0;
  // A station test started as soon as the stations are served; its grid is printed and saved
  // as a test record when it ends.
  std::optional<StationTestRequest> stationTest;
  // Where message notices are taken (notice_protocol.h); nullopt: none are.
  std::optional<std::uint16_t> noticePort = std::uint16_t{6701};
};

// What the shell is told. Each may be empty.
struct ServiceHooks {
  // Status lines (UTF-8), from any thread.
  std::function<void(const std::string&)> status;
  // The front desk sent WM_CLOSE (from TakeBusMessages): the shell stops and ends.
  std::function<void()> closeRequested;
  // The front desk approved the login (from TakeBusMessages); without it a status line says that
  // no login window is open.
  std::function<void()> loginApproved;
  // On the worker thread: a download ended, after ExitCode took its outcome.
  std::function<void(download::DownloadOutcome)> downloadFinished;
  // On the worker thread: the station test asked for at start ended, its grid printed and saved.
  std::function<void()> stationTestFinished;
};

class RadioHubService {
 public:
  // `own` is radiohub's window handle on the bus (its process id). The date of a station test
  // record comes from `clock`.
  RadioHubService(ServiceOptions options, std::int64_t own, ServiceHooks hooks,
                  platform::Clock clock = platform::LocalNow);
  // Stop.
  ~RadioHubService();
  RadioHubService(const RadioHubService&) = delete;
  RadioHubService& operator=(const RadioHubService&) = delete;

  // Start-up up to the worker: the bus endpoint and the title, the txt folder, the running notice
  // to the front desk, the leftover files, the station table. The reason when radiohub cannot
  // run (it is in the status log as well).
  platform::Loaded<> Open();
  // The stations as loaded by Open (the worker takes them over in StartWorker).
  const std::vector<link::TMComDcj>& Stations() const { return stations_; }
  // The no-answer interval of the settings file, as the wait-time box starts with.
  double ConfiguredNoAnswerMs() const;

  // The worker with the observers the windows follow, the message notices, and the download and
  // station test asked for at start.
  void StartWorker(StationWorker::Observers observers = {});
  // nullptr before StartWorker.
  StationWorker* Worker() { return worker_.get(); }

  // The bus's file descriptor: readable when a message waits (after Open).
  int BusFd() const;
  // Takes every waiting bus message and acts on it.
  void TakeBusMessages();
  void Handle(const platform::BusMessage& m);
  // Asks the front desk to approve a login (message 1280, lParam 10); false when no front desk is
  // known or the message could not be posted.
  bool AskLogin();
  std::int64_t FrontDesk() const { return frontDesk_.load(); }

  // Ends the message notices and the worker and posts WM_CLOSE to the front desk; only the first
  // call does anything.
  void Stop();
  // 0 unless the last download failed.
  int ExitCode() const { return exitCode_.load(); }

 private:
  void Status(const std::string& line) const;
  void SendRunningNotice();
  // On the worker thread: prints the test grid and saves it as a test record.
  void FinishStationTest();

  ServiceOptions options_;
  std::int64_t own_;
  ServiceHooks hooks_;
  platform::Clock clock_;
  std::atomic<std::int64_t> frontDesk_;
  std::unique_ptr<platform::BusEndpoint> bus_;
  std::vector<link::TMComDcj> stations_;
  std::unique_ptr<StationWorker> worker_;
  std::unique_ptr<notices::NoticeListener> notices_;
  std::unique_ptr<TestGrid> testGrid_;  // touched on the worker thread only
  std::atomic<bool> stopped_{false};
  std::atomic<int> exitCode_{0};
};

}  // namespace orvanta::radiohub::service
