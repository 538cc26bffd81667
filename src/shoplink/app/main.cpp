// shoplink: the online bridge. Started by the front desk with its window handle, or on its own
// (standalone mode). With a display it shows the floating status window and keeps the
// administration main window in the notification area; without one (--headless, or no display)
// the status log goes to standard output.
#include <unistd.h>

#include <atomic>
#include <charconv>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "platform/clock.h"
#include "platform/local_time.h"
#include "platform/message_bus.h"
#include "platform/program_folder.h"
#include "platform/service_notify.h"
#include "shoplink/service/bridge_service.h"
#include "shoplink/service/headless_loop.h"
#include "shoplink/store/shop_log.h"
#if SHOPLINK_WINDOWS
#include "qtshell/chinese_qt_texts.h"
#include "qtshell/display.h"
#include "windows_shell.h"
#endif

namespace {

std::atomic<bool> stopRequested{false};

void OnSignal(int) { stopRequested.store(true); }

constexpr char kUsage[] =
    "shoplink [FRONTDESK-HANDLE [HOST]] [--home DIR] [--headless] [--help] [--version]\n"
    "Fetches the online platform's orders (IWAPIURL in radaru.ini) every ten seconds and hands\n"
    "them to the front desk; without FRONTDESK-HANDLE it runs standalone. It shows its status\n"
    "window and keeps \"资料维护\" in the notification area; with --headless, or without a\n"
    "display, it opens no window and writes its status lines to standard output.\n";

constexpr std::chrono::milliseconds kFirstTick{1000};
constexpr std::chrono::milliseconds kTickInterval{10000};

std::int64_t NumberOr0(const std::string& text) {
  std::int64_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return (ec == std::errc() && end == text.data() + text.size() && value > 0) ? value : 0;
}

// The time between ticks: ten seconds, or $ORVANTA_SHOPLINK_TICK_MS (100 ... 10000) for load
// drivers that cannot wait ten seconds a round.
std::chrono::milliseconds TickInterval() {
  const char* text = std::getenv("ORVANTA_SHOPLINK_TICK_MS");
  if (text == nullptr) return kTickInterval;
  const std::int64_t ms = NumberOr0(text);
  if (ms < 100 || ms > kTickInterval.count()) return kTickInterval;
  return std::chrono::milliseconds(ms);
}

// The program's one clock: the service and the status lines read it.
const orvanta::platform::Clock kClock = orvanta::platform::LocalNow;

void Status(const std::string& line) {
  std::cout << orvanta::platform::DateTimeText(kClock()) << " " << line << std::endl;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace orvanta;
  const platform::CommandLine commandLine = platform::ParseCommandLine(argc, argv);
  if (commandLine.help) {
    std::cout << kUsage;
    return 0;
  }
  if (commandLine.version) {
    std::cout << "shoplink " << ORVANTA_VERSION << "\n";
    return 0;
  }
  if (!commandLine.unknownOptions.empty()) {
    std::cerr << "shoplink: unknown option " << commandLine.unknownOptions.front() << "\n"
              << kUsage;
    return 2;
  }
  const auto folder = platform::ResolveProgramFolder(commandLine);
  if (std::error_code ec; !std::filesystem::is_directory(folder, ec)) {
    std::cerr << "shoplink: the program folder " << folder.string() << " does not exist\n";
    return 1;
  }
  platform::SetProgramFolder(folder);

  const std::int64_t frontDeskHandle =
      commandLine.positional.empty() ? 0 : NumberOr0(commandLine.positional[0]);
#if SHOPLINK_WINDOWS
  if (!commandLine.headless && qtshell::DisplayAvailable()) {
    qtshell::UseChineseQtTexts();
    return shoplink::app::RunWithWindows(argc, argv, folder, frontDeskHandle);
  }
#endif

  shoplink::service::ServiceOptions options;
  options.folder = folder;
  options.ownHandle = getpid();
  options.frontDeskHandle = frontDeskHandle;
  options.poster = [](std::int64_t handle, const platform::BusMessage& m) {
    return platform::PostBusMessage(handle, m);
  };
  options.status = Status;
  options.clock = kClock;
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  try {
    platform::BusEndpoint endpoint(options.ownHandle);
    shoplink::service::BridgeService bridge(options);
    Status(bridge.Polling().Label());
    platform::NotifyReady();  // the bridge runs: the first tick follows
    platform::WatchdogPacer watchdog;
    shoplink::service::RunHeadless(bridge, endpoint, stopRequested,
                                   {.firstTick = kFirstTick, .interval = TickInterval()},
                                   [&watchdog] { watchdog.Ping(); });
    platform::NotifyStopping();
    Status("shoplink ends");
  } catch (const std::exception& e) {
    std::cerr << "shoplink: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
