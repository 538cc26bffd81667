/*
 * Turns radiohub's argv into RadioHubArguments. ParseArguments takes radiohub's own options out
 * first, with ParseDownload and ParseTables reading their values. It passes argv[0] and everything
 * else to platform::ParseCommandLine, and only then checks help, unknown options and the
 * front-desk handle. Each refusal is a Loaded failure whose text starts with "radiohub: ", some
 * with kUsage appended. The tables and cycles given are attached to the download and the test
 * after the loop, so the options may come in any order.
 */
#include "radiohub/service/command_line.h"

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/program_folder.h"
#include "radiohub/download/download_tables.h"
#include "text/gbk_width.h"

namespace orvanta::radiohub::service {

const char* const kUsage = R"(usage: radiohub FRONTDESK-HANDLE [options]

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

namespace {

using Parsed = platform::Loaded<RadioHubArguments>;

Parsed Refused(const std::string& text) { return Parsed::Failed("radiohub: " + text); }

// The value of a radiohub option; nullopt when the command line ends after the option.
std::optional<std::string> OptionValue(int argc, char** argv, int* i) {
  // Moves *i onto the value so the loop does not read it again as an argument; the next word is
  // taken whatever it is, so "--tables --frames" makes "--frames" the value.
  if (*i + 1 >= argc) return std::nullopt;
  return std::string(argv[++*i]);
}

bool ParseDownload(const std::string& value, DownloadRequest* request) {
  const auto colon = value.find(':');
  // Without a colon the whole value is the port and no handsets are listed; "P:" has no handsets
  // and fails, "P:201, ,202" gives 201 and 202, and a blank port fails either way.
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
  std::vector<int> tags;
  for (const std::string& caption : text::SplitText(value, ",")) {
    // One unknown caption refuses the whole list; known captions become box tags and then tables,
    // and an empty result fails too.
    const auto tag = download::BoxTagForCaption(text::Trim(caption));
    if (!tag) return false;
    tags.push_back(*tag);
  }
  *tables = download::TablesForBoxTags(tags);
  return !tables->empty();
}

}  // namespace

platform::Loaded<RadioHubArguments> ParseArguments(int argc, char** argv) {
  RadioHubArguments parsed;
  ServiceOptions& options = parsed.service;
  // These options are radiohub's own; the rest are the common options.
  bool exitAfterDownload = false, exitAfterTest = false;
  std::vector<int> tables;
  // The default list, used unless --tables replaces it.
  for (int t = 2; t <= 11; ++t) tables.push_back(t);
  int testCycles = 10;
  // Notices are on unless --notice-port off clears this.
  options.noticePort = notices::NoticeListener::kDefaultPort;
  std::vector<const char*> args;
  for (int i = 0; i < argc; ++i) {
    const std::string a = argv[i];
    // argv[0] stays first in args, since ParseCommandLine gets an argc/argv pair.
    if (i == 0) {
      args.push_back(argv[i]);
      continue;
    }
    // The value is fetched before dispatch, so a missing value is refused with the usage text for
    // any of these options.
    const bool takesValue = a == "--download" || a == "--tables" || a == "--station-test" ||
                            a == "--test-cycles" || a == "--notice-port" ||
                            a == "--download-pauses";
    std::string value;
    if (takesValue) {
      const std::optional<std::string> given = OptionValue(argc, argv, &i);
      if (!given) return Refused(a + " needs a value\n" + kUsage);
      value = *given;
    }
    if (a == "--frames") {
      options.frameLog = true;
    } else if (a == "--exit-after-download") {
      exitAfterDownload = true;
    } else if (a == "--download") {
      // A repeated --download replaces the earlier request; a bad value ends parsing with the
      // refusal.
      options.download.emplace();
      if (!ParseDownload(value, &*options.download)) {
        return Refused("--download takes PORT or PORT:201,202\n");
      }
    } else if (a == "--tables") {
      if (!ParseTables(value, &tables)) {
        return Refused("--tables takes check-box captions such as 菜品,客户要求\n");
      }
    } else if (a == "--station-test") {
      // The station test reads PORT[:HANDSETS] by the same rules as --download.
      DownloadRequest chosen;
      if (!ParseDownload(value, &chosen)) {
        return Refused("--station-test takes PORT or PORT:201,202\n");
      }
      options.stationTest.emplace();
      options.stationTest->port = chosen.port;
      options.stationTest->handsets = chosen.handsets;
    } else if (a == "--test-cycles") {
      // A non-number reads as 0 and is refused with the range text.
      testCycles = text::IntDef(value, 0);
      if (testCycles < 1 || testCycles > 100000) return Refused("--test-cycles takes 1-100000\n");
    } else if (a == "--exit-after-test") {
      exitAfterTest = true;
    } else if (a == "--notice-port") {
      // Port 0 is refused here, so the free-port choice of NoticeListener::Start cannot be reached
      // from the command line.
      const int port = text::IntDef(value, -1);
      if (value == "off") {
        options.noticePort.reset();
      } else if (port >= 1 && port <= 65535) {
        options.noticePort = std::uint16_t(port);
      } else {
        return Refused("--notice-port takes a port number or off\n");
      }
    } else if (a == "--download-pauses") {
      const int percent = text::IntDef(value, -1);
      if (percent < 0 || percent > 1000) {
        return Refused("--download-pauses takes a percentage 0-1000\n");
      }
      // A percentage of 150 gives the scale 1.5, and 0 gives 0.
      options.downloadPauseScale = percent / 100.0;
    } else {
      // Common options and positional words, such as --home and its folder, go on to the common
      // parser.
      args.push_back(argv[i]);
    }
  }
  // Without --download or --station-test, --tables and --test-cycles have no effect.
  if (options.download) options.download->tables = tables;
  if (options.stationTest) options.stationTest->cycles = testCycles;
  // --exit-after-download with no download asked for leaves the flag false.
  parsed.exitAfterDownload = exitAfterDownload && options.download.has_value();
  parsed.exitAfterTest = exitAfterTest && options.stationTest.has_value();

  const platform::CommandLine commandLine =
      platform::ParseCommandLine(int(args.size()), args.data());
  parsed.help = commandLine.help;
  parsed.version = commandLine.version;
  if (parsed.help || parsed.version) return parsed;
  // Only the first unknown option is named.
  if (!commandLine.unknownOptions.empty()) {
    return Refused("unknown option " + commandLine.unknownOptions[0] + "\n" + kUsage);
  }
  if (commandLine.positional.empty()) {
    return Refused(std::string("no front-desk handle given; not starting\n") + kUsage);
  }
  // Only the first positional word is read; a non-number gives -1 and is refused, while 0 is
  // accepted.
  options.frontDesk = text::IntDef(commandLine.positional[0], -1);
  if (options.frontDesk < 0) {
    return Refused("the front-desk handle must be a number: " + commandLine.positional[0] + "\n");
  }
  parsed.headless = commandLine.headless;
  options.programFolder = platform::ResolveProgramFolder(commandLine);
  return parsed;
}

}  // namespace orvanta::radiohub::service
