// handset-sim: plays one base station with its radio handsets on a pseudo-terminal, so radiohub
// can be tried and tested without the hardware. It prints the device path to give radiohub (or
// writes it into ports.ini), answers radiohub's polls, sends what the handsets' waiters key in,
// confirms answers and shows each screen as the handset would; downloads of the lookup tables are
// stored per handset and confirmed record by record.
#include <netdb.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "base_station.h"
#include "platform/file_names.h"
#include "platform/ini_file.h"
#include "pseudo_terminal.h"
#include "session.h"
#include "text/gbk_width.h"

using namespace orvanta;
using namespace orvanta::handsetsim;

namespace {

// Printed for --help and again after an unknown argument.
constexpr const char* kUsage = R"(usage: handset-sim [options]
       handset-sim notice [--host H] [--port P] SENDER TEXT...

Plays one base station with radio handsets on a pseudo-terminal. Give radiohub the device path it
prints (ports.ini: [ports] Com1=/dev/pts/N, or let --home/--port write it). Commands come from
standard input or a script, one a line:
  201 power | login WAITER PASSWORD | open TABLE GUESTS [WAITER] | order TABLE DISH[*QTY][/TASTE]...
  201 query TABLE | next | prev | message RECEIVER TEXT | password OLD NEW | send CODE [DATA]
  201 expect TEXT | idle | fault checksum|drop|silent|duplicate|noise|miss|refuse [COUNT]
  201 holds [TABLE]   what the handset holds from downloads (TABLE 2-11 or 菜品...: its records)
  wait MS | quit

options:
  --handsets LIST   handset numbers: 201,202 or 201-205 (default 201)
  --home DIR        radiohub's program folder: write the device path into DIR/ports.ini
  --port NAME       the port name to write there (default Com1)
  --link PATH       make PATH a symbolic link to the device (and write PATH into ports.ini, so
                    radiohub finds the simulator again when it is started anew)
  --script FILE     run the commands of FILE, then end (exit code 1 when an expect fails)
  --stay            keep serving after the script
  --timeout S       how long expect and idle wait (default 30)
  --frames          log every frame in hex
  --quiet           show only what the handsets show
  --help, --version

handset-sim notice tells radiohub over TCP (port 6701 on localhost unless given) that a short
message waits: TEXT begins with the handset's number ("203 call the kitchen"); it prints
radiohub's answer and ends with exit code 0 when it was OK.
)";

// Written only by the SIGINT/SIGTERM handler and read by the main loop once per pass; it is atomic
// because the handler can run at any point of the loop.
std::atomic<bool> stopRequested{false};
void OnSignal(int) { stopRequested = true; }

void Say(const std::string& line) { std::cout << "handset-sim: " << line << std::endl; }

// Takes comma-separated numbers and ranges: "201,203-205" gives 201, 203, 204 and 205. Each part
// must lie within 1..253 with its last number not below its first, and one bad part rejects the
// whole list. A repeated number is kept as given.
std::optional<std::vector<int>> ParseHandsets(const std::string& list) {
  std::vector<int> numbers;
  for (const std::string& part : text::SplitText(list, ",")) {
    const auto dash = part.find('-');
    // Without a dash, substr(0, npos) is the whole part, and `last` equals `first`, so a single
    // number above 253 is rejected by the `last` check as well.
    const int first = text::IntDef(part.substr(0, dash), -1);
    const int last = dash == std::string::npos ? first : text::IntDef(part.substr(dash + 1), -1);
    if (first < 1 || last > 253 || last < first) return std::nullopt;
    for (int n = first; n <= last; ++n) numbers.push_back(n);
  }
  if (numbers.empty()) return std::nullopt;
  return numbers;
}

// One message notice: the line "SENDER<TAB>TEXT" and radiohub's one-line answer.
int SendNotice(int argc, char** argv) {
  std::string host = "127.0.0.1", port = "6701";
  std::vector<std::string> words;
  // The options may stand anywhere among the words; a --host or --port at the very end, with no
  // value after it, is taken as a word.
  for (int i = 2; i < argc; ++i) {
    const std::string a = argv[i];
    if ((a == "--host" || a == "--port") && i + 1 < argc) {
      (a == "--host" ? host : port) = argv[++i];
    } else {
      words.push_back(a);
    }
  }
  if (words.size() < 2) {
    std::cerr << "handset-sim: notice needs a sender and a text\n"
                 "usage: handset-sim notice [--host H] [--port P] SENDER TEXT...\n";
    return 2;
  }
  std::string text;
  // Every word after the sender is joined with single blanks into the text.
  for (std::size_t i = 1; i < words.size(); ++i) text += (i > 1 ? " " : "") + words[i];
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (::getaddrinfo(host.c_str(), port.c_str(), &hints, &found) != 0 || !found) {
    std::cerr << "handset-sim: cannot resolve " << host << ":" << port << "\n";
    return 1;
  }
  int fd = -1;
  // Tries each resolved address in turn until one connects, closing the socket of every failed
  // attempt.
  for (addrinfo* a = found; a && fd < 0; a = a->ai_next) {
    fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
    if (fd >= 0 && ::connect(fd, a->ai_addr, a->ai_addrlen) != 0) {
      ::close(fd);
      fd = -1;
    }
  }
  ::freeaddrinfo(found);
  if (fd < 0) {
    std::cerr << "handset-sim: radiohub does not listen on " << host << ":" << port << "\n";
    return 1;
  }
  const std::string line = words[0] + "\t" + text + "\n";
  std::string answer;
  // MSG_NOSIGNAL is needed here because the notice path returns before main ignores SIGPIPE; a
  // send that goes out only in part is treated as no answer.
  if (::send(fd, line.data(), line.size(), MSG_NOSIGNAL) == ssize_t(line.size())) {
    // Each recv waits at most 5 s. The answer is read byte by byte up to the newline, at most 200
    // bytes, and a timeout ends it with what has come so far.
    timeval wait{5, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    char c;
    while (answer.size() < 200 && ::recv(fd, &c, 1, 0) == 1 && c != '\n') answer += c;
  }
  ::close(fd);
  // A trailing carriage return is dropped, so a CRLF line ending is also taken as "OK".
  if (!answer.empty() && answer.back() == '\r') answer.pop_back();
  std::cout << "handset-sim: radiohub answered: " << (answer.empty() ? "(nothing)" : answer)
            << std::endl;
  // Only the exact answer "OK" gives exit code 0; any other text or no answer gives 1.
  return answer == "OK" ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]) == "notice") return SendNotice(argc, argv);
  std::vector<int> handsets = {201};
  std::string home, port = "Com1", link, script;
  bool stay = false, frames = false, quiet = false;
  int timeoutSeconds = 30;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Takes the next argument as the option's value and moves `i` past it; a missing value ends
    // the program with code 2.
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) {
        std::cerr << "handset-sim: " << a << " needs a value\n";
        std::exit(2);
      }
      return argv[++i];
    };
    if (a == "--help") {
      std::cout << kUsage;
      return 0;
    } else if (a == "--version") {
      std::cout << "handset-sim 0.1.0\n";
      return 0;
    } else if (a == "--handsets") {
      const auto parsed = ParseHandsets(value());
      if (!parsed) {
        std::cerr << "handset-sim: --handsets takes numbers 1-253 such as 201,202 or 201-205\n";
        return 2;
      }
      handsets = *parsed;
    } else if (a == "--home") {
      home = value();
    } else if (a == "--port") {
      port = value();
    } else if (a == "--link") {
      link = value();
    } else if (a == "--script") {
      script = value();
    } else if (a == "--timeout") {
      timeoutSeconds = text::IntDef(value(), -1);
      if (timeoutSeconds < 1) {
        std::cerr << "handset-sim: --timeout takes seconds\n";
        return 2;
      }
    } else if (a == "--stay") {
      stay = true;
    } else if (a == "--frames") {
      frames = true;
    } else if (a == "--quiet") {
      quiet = true;
    } else if (a == "--headless") {
    } else {
      std::cerr << "handset-sim: unknown argument " << a << "\n" << kUsage;
      return 2;
    }
  }

  // The error_code keeps is_directory from throwing, so a path that cannot be checked counts as no
  // program folder.
  if (std::error_code ec; !home.empty() && !std::filesystem::is_directory(home, ec)) {
    std::cerr << "handset-sim: no program folder " << home << "\n";
    return 2;
  }

  // The handler is installed with no flags; a signal then makes poll fail with EINTR, and the loop
  // sees stopRequested on its next pass.
  struct sigaction sa {};
  sa.sa_handler = OnSignal;
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
  // With SIGPIPE ignored, a write to a peer that has closed fails with an error instead of ending
  // the process.
  signal(SIGPIPE, SIG_IGN);

  try {
    PseudoTerminal line;
    std::string numbers;
    for (int n : handsets) numbers += (numbers.empty() ? "" : ",") + std::to_string(n);
    Say("device " + line.DevicePath() + " (handsets " + numbers + ")");
    // With --link, radiohub is given the link: it stays the same when the simulator starts again.
    std::string device = line.DevicePath();
    if (!link.empty()) {
      std::error_code ec;
      // Whatever is at PATH is removed first, because create_symlink fails when the name exists;
      // if creating the link fails, it throws and the catch below ends with code 1.
      std::filesystem::remove(link, ec);
      std::filesystem::create_symlink(line.DevicePath(), link);
      device = std::filesystem::absolute(link).string();
      Say("linked " + device + " -> " + line.DevicePath());
    }
    if (!home.empty()) {
      // The entry written is [ports] PORT=device, where device is the link's absolute path when
      // --link was given and the device path otherwise.
      platform::IniFile ports(platform::ResolveName(home, "ports.ini"));
      ports.WriteString("ports", port, device);
      Say("wrote " + port + "=" + device + " into " + ports.Path().string());
    }

    auto show = [](const std::string& s) { std::cout << s << std::endl; };
    BaseStation::Show frameLog;
    if (frames && !quiet)
      frameLog = [](const std::string& s) { std::cout << "  " << s << std::endl; };
    BaseStation station(handsets, platform::LocalNow, show, frameLog);
    SessionRunner runner(station, Say, std::chrono::seconds(timeoutSeconds));

    // Standard input is read only without a script; with a script, commands come from the file
    // alone.
    bool readStdin = script.empty();
    if (!script.empty()) {
      std::ifstream in(script);
      if (!in) {
        std::cerr << "handset-sim: cannot read " << script << "\n";
        return 2;
      }
      // The whole script is parsed before anything runs, so an unreadable line ends with code 2,
      // naming file and line, before any command reaches the station.
      int number = 0;
      for (std::string text; std::getline(in, text);) {
        ++number;
        if (!text.empty() && text.back() == '\r') text.pop_back();
        std::string error;
        auto command = ParseSessionLine(text, &error);
        if (!command) {
          std::cerr << "handset-sim: " << script << ":" << number << ": " << error << "\n";
          return 2;
        }
        runner.Add(std::move(*command));
      }
    }

    std::string pendingInput;
    int exitCode = 0;
    while (!stopRequested) {
      // Each pass runs every command that can run now, then waits for line bytes or input until
      // the runner's next check, hands line bytes to the station and queues new input commands.
      const auto state = runner.Advance(std::chrono::steady_clock::now());
      // A failure ends the program only with a script; typed commands are reported, the failed one
      // is dropped, and serving goes on.
      if (state == SessionRunner::State::kFailed && !script.empty()) {
        exitCode = 1;
        break;
      }
      if (state == SessionRunner::State::kDone) break;
      // A finished script ends the program unless --stay was given; typed sessions stay at kReady
      // and keep serving.
      if (state == SessionRunner::State::kReady && !script.empty() && !stay) break;

      std::vector<pollfd> fds = {{line.Fd(), POLLIN, 0}};
      if (readStdin) fds.push_back({STDIN_FILENO, POLLIN, 0});
      // With nothing waiting, poll blocks until input arrives (-1). Otherwise it wakes just after
      // the runner's next check: the milliseconds are truncated, so 1 is added; 19.6 ms left gives
      // 19 + 1 = 20 ms, never 0 ms early.
      int timeout = -1;
      if (const auto next = runner.NextCheck()) {
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
            *next - std::chrono::steady_clock::now());
        timeout = int(std::max<long long>(0, ms.count()) + 1);
      }
      // A signal interrupts poll; starting the loop again lets stopRequested end it.
      if (::poll(fds.data(), fds.size(), timeout) < 0) continue;  // a signal
      if (fds[0].revents & POLLIN) {
        char buffer[4096];
        const ssize_t n = ::read(line.Fd(), buffer, sizeof buffer);
        if (n > 0) {
          // The bytes go to the station as they were read, wherever frame boundaries fall, and its
          // reply is written at once.
          const std::string reply = station.Receive(std::string_view(buffer, std::size_t(n)));
          if (!reply.empty() && !line.Write(reply)) Say("the line is gone");
        }
      }
      // POLLHUP is checked too, so a closed standard input reaches read, which then returns 0.
      if (readStdin && (fds[1].revents & (POLLIN | POLLHUP))) {
        char buffer[1024];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        // A read error is treated like end of input.
        if (n <= 0) {
          readStdin = false;  // end of input: keep serving until stopped
        } else {
          // A partial line stays in pendingInput until its newline arrives, so input split across
          // reads still forms whole commands.
          pendingInput.append(buffer, std::size_t(n));
          for (std::size_t nl; (nl = pendingInput.find('\n')) != std::string::npos;) {
            std::string text = pendingInput.substr(0, nl);
            pendingInput.erase(0, nl + 1);
            if (!text.empty() && text.back() == '\r') text.pop_back();
            std::string error;
            if (auto command = ParseSessionLine(text, &error)) {
              runner.Add(std::move(*command));
            } else {
              // A typed line that cannot be read is reported, and the session goes on.
              Say(error);
            }
          }
        }
      }
    }
    if (exitCode != 0) Say("the script failed");
    // The link is removed when the loop ends, so it does not point to a device that no longer
    // exists.
    if (!link.empty()) {
      std::error_code ec;
      std::filesystem::remove(link, ec);
    }
    return exitCode;
  } catch (const std::exception& e) {
    std::cerr << "handset-sim: " << e.what() << "\n";
    return 1;
  }
}
