#pragma once
// radiohub as a running program: the front desk's messages on the bus, the station worker, the
// status log on standard output, and an orderly end on WM_CLOSE, SIGINT or SIGTERM.
#include <QObject>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/message_bus.h"
#include "radiohub/notices/notice_listener.h"
#include "radiohub/service/station_test.h"
#include "radiohub/service/station_worker.h"
#include "windows_shell.h"

class QSocketNotifier;

namespace orvanta::radiohub {

// The title other radiohub starts look for to hand their front-desk handle over.
inline constexpr const char* kProgramTitle = "radiohub";

struct AppOptions {
  std::filesystem::path programFolder;
  std::int64_t frontDesk = 0;
  bool frameLog = false;
  // The notification-area icon, the login and the main window (a display is needed).
  bool windows = false;
  // A download started as soon as the stations are served (headless use and scripts).
  std::optional<DownloadRequest> download;
  double downloadPauseScale = 1.0;
  // End the program when that download is over (its outcome decides the exit code).
  bool exitAfterDownload = false;
  // A station test started as soon as the stations are served; its grid is printed and saved
  // as a test record when it ends.
  std::optional<StationTestRequest> stationTest;
  bool exitAfterTest = false;
  // Where message notices are taken (notice_protocol.h); nullopt: none are.
  std::optional<std::uint16_t> noticePort = std::uint16_t{6701};
};

class RadioHubApp : public QObject {
  Q_OBJECT
 public:
  explicit RadioHubApp(AppOptions options);
  ~RadioHubApp() override;

  // False (after a status line) when radiohub cannot run.
  bool Start();
  // 0 unless a download asked for with exitAfterDownload failed.
  int ExitCode() const { return exitCode_.load(); }

  // One line on standard output with the time in front; any thread.
  static void Status(const std::string& line);

 private:
  void OnBusReadable();
  void OnSignal();
  void Handle(const platform::BusMessage& m);
  void SendRunningNotice();
  // On the worker thread: prints the test grid and saves it as a test record.
  void FinishStationTest();
  void Shutdown();

  AppOptions options_;
  std::atomic<std::int64_t> frontDesk_;
  std::unique_ptr<platform::BusEndpoint> bus_;
  std::unique_ptr<StationWorker> worker_;
  std::unique_ptr<notices::NoticeListener> notices_;
  std::unique_ptr<ui::TestGrid> testGrid_;  // touched on the worker thread only
  std::unique_ptr<WindowsShell> shell_;     // with windows only
  QSocketNotifier* busNotifier_ = nullptr;
  QSocketNotifier* signalNotifier_ = nullptr;
  bool stopping_ = false;
  std::atomic<int> exitCode_{0};
};

}  // namespace orvanta::radiohub
