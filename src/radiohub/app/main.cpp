// radiohub: serves the radio ordering handsets behind base stations on serial ports; their
// requests become front-desk commands handed over as txt\T<n>.Txt and window message 1280.
#include <QApplication>
#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "error_reporter.h"
#include "platform/message_bus.h"
#include "platform/program_folder.h"
#include "qtshell/chinese_qt_texts.h"
#include "radiohub/download/download_tables.h"
#include "radiohub/notices/notice_listener.h"
#include "radiohub/translate/front_desk_messages.h"
#include "radiohub_app.h"
#include "text/gbk_width.h"

namespace {

constexpr const char* kUsage = R"(usage: radiohub FRONTDESK-HANDLE [options]

Serves the radio handsets of the base stations listed in txt\基站.Txt (handsets in
txt\点菜机.Txt): polls them over their serial ports (ports.ini maps Com1 to a device; 19200 8N1),
turns each request into a front-desk command in txt\T<n>.Txt announced by window message 1280,
and sends the answer from txt\R<n>.Txt back screen by screen.

arguments:
  FRONTDESK-HANDLE  window handle of the front-desk system (decimal); without it radiohub does not
                    start. When a radiohub already runs, the handle is handed over to it.
options:
  --home DIR        program folder (else $ORVANTA_HOME, else the program's own folder)
  --headless        no window (also without a display); the status log goes to standard
                    output either way. With windows radiohub waits in the notification area;
                    its icon opens the login (approved by the front desk) and the main window
  --frames          every radio frame as a hex line in the status log
  --download PORT[:HANDSETS]
                    download the handsets' lookup tables once the stations are served: to the
                    handsets of the station port PORT (all of them, or HANDSETS such as
                    201,202); the front desk is asked to export the tables first (1280 with
                    lParam 11) and must agree within 5 s. Polling stops meanwhile.
  --tables LIST     what to download, as the check boxes read: 菜品,菜品类别,包房名称,菜品套餐,
                    推荐菜品,客户要求,退菜理由,短信息编码 (default: all of them)
  --download-pauses PERCENT
                    the pauses after each record as a share of what handsets need (default
                    100; 0 for handset-sim)
  --exit-after-download
                    end when the download is over (exit code 0 when it went through)
  --station-test PORT[:HANDSETS]
                    run the station test on PORT once the stations are served: each handset
                    (all on the port, or HANDSETS) gets a 61-byte test frame to echo, cycle
                    after cycle; the grid (sent, received, errors, time-outs, rates) is printed
                    and saved as 测试数据/测试记录<date>第NN.html; polling stops meanwhile
  --test-cycles N   how many cycles the test runs (default 10)
  --exit-after-test end when the test is over
  --notice-port N|off
                    take message notices on TCP port N (default 6701): one line
                    "SENDER<TAB>TEXT" each, the text beginning with the handset's number, answered
                    OK; `handset-sim notice` sends one
  --help, --version
)";

// A screen to show windows on: an X or Wayland display, or a Qt platform other than offscreen.
bool DisplayAvailable() {
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  if (platform && *platform) return std::string(platform) != "offscreen";
  const char* x = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (wayland && *wayland);
}

// The value of a radiohub option, or exits with the usage.
std::string OptionValue(int argc, char** argv, int* i) {
  if (*i + 1 >= argc) {
    std::fprintf(stderr, "radiohub: %s needs a value\n%s", argv[*i], kUsage);
    std::exit(2);
  }
  return argv[++*i];
}

bool ParseDownload(const std::string& value, orvanta::radiohub::DownloadRequest* request) {
  using namespace orvanta;
  const auto colon = value.find(':');
  request->port = std::string(text::Trim(value.substr(0, colon)));
  if (colon != std::string::npos) {
    for (const std::string& n : text::SplitText(value.substr(colon + 1), ",")) {
      const std::string trimmed(text::Trim(n));
      if (!trimmed.empty()) request->handsets.push_back(trimmed);
    }
    if (request->handsets.empty()) return false;
  }
  return !request->port.empty();
}

bool ParseTables(const std::string& value, std::vector<int>* tables) {
  using namespace orvanta;
  std::vector<int> tags;
  for (const std::string& caption : text::SplitText(value, ",")) {
    const auto tag = radiohub::download::BoxTagForCaption(text::Trim(caption));
    if (!tag) return false;
    tags.push_back(*tag);
  }
  *tables = radiohub::download::TablesForBoxTags(tags);
  return !tables->empty();
}

}  // namespace

int main(int argc, char** argv) {
  using namespace orvanta;
  // These options are radiohub's own; the rest are the common options.
  bool frames = false, exitAfterDownload = false;
  std::optional<radiohub::DownloadRequest> download;
  std::vector<int> tables;
  for (int t = 2; t <= 11; ++t) tables.push_back(t);
  double pauseScale = 1.0;
  std::optional<radiohub::StationTestRequest> stationTest;
  int testCycles = 10;
  bool exitAfterTest = false;
  std::optional<std::uint16_t> noticePort = radiohub::notices::NoticeListener::kDefaultPort;
  std::vector<const char*> args;
  for (int i = 0; i < argc; ++i) {
    const std::string a = argv[i];
    if (i == 0) {
      args.push_back(argv[i]);
    } else if (a == "--frames") {
      frames = true;
    } else if (a == "--exit-after-download") {
      exitAfterDownload = true;
    } else if (a == "--download") {
      download.emplace();
      if (!ParseDownload(OptionValue(argc, argv, &i), &*download)) {
        std::fprintf(stderr, "radiohub: --download takes PORT or PORT:201,202\n");
        return 2;
      }
    } else if (a == "--tables") {
      if (!ParseTables(OptionValue(argc, argv, &i), &tables)) {
        std::fprintf(stderr, "radiohub: --tables takes check-box captions such as 菜品,客户要求\n");
        return 2;
      }
    } else if (a == "--station-test") {
      radiohub::DownloadRequest parsed;
      if (!ParseDownload(OptionValue(argc, argv, &i), &parsed)) {
        std::fprintf(stderr, "radiohub: --station-test takes PORT or PORT:201,202\n");
        return 2;
      }
      stationTest.emplace();
      stationTest->port = parsed.port;
      stationTest->handsets = parsed.handsets;
    } else if (a == "--test-cycles") {
      testCycles = text::IntDef(OptionValue(argc, argv, &i), 0);
      if (testCycles < 1 || testCycles > 100000) {
        std::fprintf(stderr, "radiohub: --test-cycles takes 1-100000\n");
        return 2;
      }
    } else if (a == "--exit-after-test") {
      exitAfterTest = true;
    } else if (a == "--notice-port") {
      const std::string value = OptionValue(argc, argv, &i);
      const int port = text::IntDef(value, -1);
      if (value == "off") {
        noticePort.reset();
      } else if (port >= 1 && port <= 65535) {
        noticePort = std::uint16_t(port);
      } else {
        std::fprintf(stderr, "radiohub: --notice-port takes a port number or off\n");
        return 2;
      }
    } else if (a == "--download-pauses") {
      const int percent = text::IntDef(OptionValue(argc, argv, &i), -1);
      if (percent < 0 || percent > 1000) {
        std::fprintf(stderr, "radiohub: --download-pauses takes a percentage 0-1000\n");
        return 2;
      }
      pauseScale = percent / 100.0;
    } else {
      args.push_back(argv[i]);
    }
  }
  if (download) download->tables = tables;
  const platform::CommandLine commandLine =
      platform::ParseCommandLine(int(args.size()), args.data());
  if (commandLine.help) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (commandLine.version) {
    std::printf("radiohub %s\n", ORVANTA_VERSION);
    return 0;
  }
  if (!commandLine.unknownOptions.empty()) {
    std::fprintf(stderr, "radiohub: unknown option %s\n%s", commandLine.unknownOptions[0].c_str(),
                 kUsage);
    return 2;
  }
  if (commandLine.positional.empty()) {
    std::fprintf(stderr, "radiohub: no front-desk handle given; not starting\n%s", kUsage);
    return 2;
  }
  const std::int64_t frontDesk = text::IntDef(commandLine.positional[0], -1);
  if (frontDesk < 0) {
    std::fprintf(stderr, "radiohub: the front-desk handle must be a number: %s\n",
                 commandLine.positional[0].c_str());
    return 2;
  }
  const auto folder = platform::ResolveProgramFolder(commandLine);
  platform::SetProgramFolder(folder);

  // A second start hands the front-desk handle to the running radiohub and ends.
  if (const auto running = platform::FindBusWindow(radiohub::kProgramTitle)) {
    platform::PostBusMessage(*running, {radiohub::translate::kMsgHandOver, frontDesk, 0});
    std::printf("radiohub: already running (handle %lld); front-desk handle %lld handed over\n",
                static_cast<long long>(*running), static_cast<long long>(frontDesk));
    return 0;
  }

  // Qt's own Unix event dispatcher does less work per wake-up than the GLib one: the front desk's
  // answer message passes through this thread on its way to the worker.
  if (!qEnvironmentVariableIsSet("QT_NO_GLIB")) qputenv("QT_NO_GLIB", "1");
  const bool windows = !commandLine.headless && DisplayAvailable();
  // Whatever escapes an event handler is logged to radiohub.txt (with a screenshot when there
  // are windows) instead of ending the program.
  radiohub::ErrorReporter reporter(
      folder, windows ? radiohub::ErrorReporter::ShowBox(&radiohub::ErrorReporter::ShowMessageBox)
                      : radiohub::ErrorReporter::ShowBox());
  qtshell::UseChineseQtTexts();
  std::unique_ptr<QCoreApplication> application;
  if (windows) {
    auto guarded = std::make_unique<radiohub::GuardedApplication<QApplication>>(argc, argv);
    guarded->SetReporter(&reporter);
    application = std::move(guarded);
  } else {
    auto guarded = std::make_unique<radiohub::GuardedApplication<QCoreApplication>>(argc, argv);
    guarded->SetReporter(&reporter);
    application = std::move(guarded);
  }
  QCoreApplication& app = *application;
  QCoreApplication::setApplicationName("radiohub");
  QCoreApplication::setApplicationVersion(ORVANTA_VERSION);
  radiohub::AppOptions options;
  options.programFolder = folder;
  options.frontDesk = frontDesk;
  options.frameLog = frames;
  options.windows = windows;
  options.download = download;
  options.downloadPauseScale = pauseScale;
  options.noticePort = noticePort;
  if (stationTest) stationTest->cycles = testCycles;
  options.stationTest = stationTest;
  options.exitAfterTest = exitAfterTest && stationTest.has_value();
  options.exitAfterDownload = exitAfterDownload && download.has_value();
  radiohub::RadioHubApp hub(std::move(options));
  if (!hub.Start()) return 1;
  return app.exec();
}
