// frontdesk-sim: stands in for the front-desk system on the message bus. It answers each T-file
// of a gateway with an R-file and the answer message, from canned files or from its answer logic.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <iostream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "answer_logic.h"
#include "exchange/tfile_fields.h"
#include "front_desk.h"
#include "platform/clock.h"
#include "platform/file_names.h"
#include "platform/files.h"
#include "platform/message_bus.h"
#include "platform/program_folder.h"
#include "radio_desk.h"
#include "text/codec.h"
#include "text/lines.h"

// The gateway is spawned with this environment, so it inherits ours.
extern char** environ;

using namespace orvanta;

namespace {

constexpr const char* kUsage = R"(usage: frontdesk-sim --home DIR [options] [-- GATEWAY-ARGS...]

Stands in for the front-desk system: answers the T-files of a gateway that shares the program
folder DIR with R-files and window message 1280, on the message bus.

options:
  --home DIR         the gateway's program folder (required)
  --gateway PROGRAM  start this gateway with our handle as its first argument (and --home DIR,
                     --headless, then GATEWAY-ARGS); without it, wait for a gateway to announce
                     itself (start one with: waiterhub <our handle> --home DIR)
  --answers DIR      canned answers, one "<CODE>.TXT" per front-desk code (default DIR/frontdesk)
  --quiet            log only one line per command
  --book FILE        when stopping, write what each table has consumed to FILE (UTF-8, one line
                     per ordered dish, fields separated by tabs)
  --help, --version
The front desk's own files in DIR/txt: 会员卡.TXT (member cards, password digests) and
桌台二维码.TXT (a table's QR-code pages); both may be missing.
The bus directory is $ORVANTA_BUS (default $XDG_RUNTIME_DIR/orvanta or /tmp/orvanta-<uid>).
)";

// A T-file larger than this is not read (the largest order is a few hundred KiB).
constexpr std::size_t kMaxTFileBytes = std::size_t{16} << 20;

// Set only by the signal handler. The main loop sees it within one 200 ms receive timeout.
std::atomic<bool> stopRequested{false};
void OnSignal(int) { stopRequested = true; }

std::string Now() {
  const platform::LocalTime t = platform::LocalNow();
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", t.hour, t.minute, t.second);
  return buf;
}

void Log(const std::string& line) { std::cout << Now() << " frontdesk-sim: " << line << std::endl; }

// Converts GBK to UTF-8 and prefixes each line with "    | ", dropping the CR of a CRLF. A
// trailing newline adds no empty line, and empty input gives empty output.
std::string Indented(const std::string& gbk) {
  std::string utf8 = text::GbkToUtf8(gbk), out;
  std::size_t start = 0;
  while (start < utf8.size()) {
    std::size_t nl = utf8.find('\n', start);
    std::string line = utf8.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    out += "    | " + line + "\n";
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  return out;
}

pid_t StartGateway(const std::string& program, std::int64_t handle, const std::string& home,
                   const std::vector<std::string>& extra) {
  // The gateway's argv is the program, our bus handle, --home DIR, --headless, then the extra
  // arguments.
  std::vector<std::string> args = {program, std::to_string(handle), "--home", home, "--headless"};
  args.insert(args.end(), extra.begin(), extra.end());
  std::vector<char*> argv;
  argv.reserve(args.size() + 1);
  // data() gives mutable pointers into `args`, so `args` must outlive the spawn call.
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  // posix_spawn reports failure through its return value rather than errno, hence strerror(rc).
  // The program path is used as given, with no PATH search.
  if (int rc = posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
      rc != 0) {
    throw std::runtime_error("cannot start " + program + ": " + std::strerror(rc));
  }
  return pid;
}

}  // namespace

int main(int argc, char** argv) {
  std::string home, gateway, answers, bookFile;
  bool quiet = false;
  std::vector<std::string> gatewayArgs;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Consumes the next argument. A missing value exits with status 2.
    auto next = [&]() -> std::string {
      if (i + 1 >= argc) {
        std::cerr << "frontdesk-sim: " << a << " needs a value\n";
        std::exit(2);
      }
      return argv[++i];
    };
    // Everything after "--" goes to the gateway unchanged.
    if (a == "--") {
      gatewayArgs.assign(argv + i + 1, argv + argc);
      break;
    }
    if (a == "--help") {
      std::cout << kUsage;
      return 0;
    }
    if (a == "--version") {
      std::cout << "frontdesk-sim 0.1.0\n";
      return 0;
    }
    // --headless is accepted and does nothing here.
    if (a == "--home")
      home = next();
    else if (a == "--gateway")
      gateway = next();
    else if (a == "--answers")
      answers = next();
    else if (a == "--quiet")
      quiet = true;
    else if (a == "--book")
      bookFile = next();
    else if (a == "--headless") {
    } else {
      std::cerr << "frontdesk-sim: unknown argument " << a << "\n" << kUsage;
      return 2;
    }
  }
  if (home.empty()) {
    std::cerr << "frontdesk-sim: --home DIR is required (the gateway's program folder)\n" << kUsage;
    return 2;
  }
  // The error_code overload makes an unreadable path count as "not a folder" instead of throwing.
  if (std::error_code ec; !std::filesystem::is_directory(home, ec)) {
    std::cerr << "frontdesk-sim: no program folder " << home << "\n";
    return 1;
  }
  // Made absolute before it is logged and passed to the gateway.
  home = std::filesystem::absolute(home).string();
  if (answers.empty()) answers = (std::filesystem::path(home) / "frontdesk").string();

  // The handler only sets the flag. SIGINT and SIGTERM then end the loop, and the gateway is
  // closed in order.
  struct sigaction sa {};
  sa.sa_handler = OnSignal;
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);

  try {
    // The endpoint is keyed by our process id. Its Handle() is what a gateway is given or told.
    platform::BusEndpoint endpoint(getpid());
    endpoint.RegisterTitle("frontdesk-sim");
    frontdesk::FrontDesk desk(home, answers);
    // The books are kept so that the consumption can be dumped after the loop.
    const frontdesk::FrontDeskBooks books = frontdesk::InstallAnswerLogic(desk);
    // RadioDesk gets the first look at each message (see the radio.Handle call below).
    frontdesk::RadioDesk radio(home, answers, quiet);  // radiohub's per-station T-files
    Log("handle " + std::to_string(endpoint.Handle()) + ", program folder " + home + ", bus " +
        platform::BusDirectory().string());

    // Stays 0 until a gateway announces itself. Until then, answers cannot be announced.
    std::int64_t gatewayHandle = 0;
    pid_t child = 0;
    if (!gateway.empty()) {
      child = StartGateway(gateway, endpoint.Handle(), home, gatewayArgs);
      Log("started gateway " + gateway + " (process " + std::to_string(child) + ")");
    } else {
      Log("waiting for a gateway: waiterhub " + std::to_string(endpoint.Handle()) + " --home " +
          home);
    }

    while (!stopRequested) {
      if (child > 0) {
        int status = 0;
        // A non-blocking poll. The gateway ending stops the simulator too.
        if (waitpid(child, &status, WNOHANG) == child) {
          Log("the gateway ended");
          child = 0;
          break;
        }
      }
      // The timeout keeps the stop flag and the child check responsive while the bus is idle.
      auto message = endpoint.Receive(std::chrono::milliseconds(200));
      if (!message) continue;
      if (radio.Handle(*message)) continue;
      if (message->msg == platform::kMsgClose) break;
      if (message->msg != platform::kMsgExchange) continue;
      // An exchange message with lParam 1 means a T-file is ready. Any other lParam is taken as
      // the gateway's handle.
      if (message->lParam != 1) {
        gatewayHandle = message->lParam;
        Log("gateway announced handle " + std::to_string(gatewayHandle));
        continue;
      }
      // A missing file, or one over kMaxTFileBytes, is logged and gets no answer.
      auto tfile = platform::ReadFile(platform::ResolveName(home, "TXT\\T1.TXT"), kMaxTFileBytes);
      if (!tfile) {
        Log("message 1280 without a readable T-file (at most 16 MiB) in " + home + "/txt");
        continue;
      }
      std::string what;
      std::string rfile = desk.Answer(*tfile, &what);
      // The R-file is written atomically and before the gateway is told, so the gateway never sees
      // a partial R-file.
      platform::WriteFileAtomically(platform::ResolveName(home, "TXT\\R1.TXT"), rfile,
                                    platform::Durability::kTransient);
      Log(what);
      // Neither a sign-in's password nor a member card's is shown.
      std::vector<std::string> tlines = text::SplitLinesCopy(*tfile);
      // Only the logged copy is masked: the third T-file line of a ZTDK becomes "*". The answer
      // above used the original bytes.
      if (frontdesk::ParseCommand(*tfile).code == "ZTDK" && tlines.size() > 2) tlines[2] = "*";
      const std::string shown = exchange::TFileTextForLog(tlines);
      if (!quiet)
        std::cout << "  T1.TXT\n"
                  << Indented(shown) << "  R1.TXT\n"
                  << Indented(rfile) << std::flush;
      // If no handle was announced or the post fails, the R-file stays on disk and is never
      // announced.
      if (gatewayHandle == 0 || !platform::PostBusMessage(gatewayHandle, {1280, 0, 0})) {
        Log("no gateway window to tell");
      }
    }

    if (child > 0) {
      Log("closing the gateway");
      // Without an announced handle, the close goes to the child's process id.
      platform::PostBusMessage(gatewayHandle ? gatewayHandle : child, {platform::kMsgClose, 0, 0});
      // Waits up to 100 × 100 ms = 10 s for the gateway to close by itself.
      for (int i = 0; i < 100; ++i) {
        if (waitpid(child, nullptr, WNOHANG) == child) {
          child = 0;
          break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
      }
      // A gateway that does not close is ended: first asked, then forced.
      for (int signal : {SIGTERM, SIGKILL}) {
        // Each signal gets up to 50 × 100 ms = 5 s before the next, so an unresponsive gateway
        // ends at most about 20 s after the loop.
        if (child <= 0) break;
        kill(child, signal);
        for (int i = 0; i < 50 && child > 0; ++i) {
          if (waitpid(child, nullptr, WNOHANG) == child)
            child = 0;
          else
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
      }
    }
    // Written after the gateway has ended, so no command arrives after the dump.
    if (!bookFile.empty()) {
      platform::WriteFileAtomically(bookFile, books.consumption->Dump());
      Log("consumption book written to " + bookFile);
    }
    Log("stopped");
  } catch (const std::exception& e) {
    std::cerr << "frontdesk-sim: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
