/*
 * Starts Xvfb as a child process, reads the display number it writes to its output, and polls
 * until an xcb connection to that display succeeds, all within 20 s. When a tray is wanted, it
 * then starts the first tray host found on the PATH and polls until some client owns the screen-0
 * system tray selection, giving the host three tries of 8 s each. Connection is a short-lived
 * client used both for that polling and for HasTray. The destructor ends the tray host before the
 * server it runs on.
 */
#include "virtual_display.h"

#include <unistd.h>
#include <xcb/xcb.h>

#include <csignal>

#include <cstdlib>
#include <stdexcept>
#include <string_view>
#include <thread>
#include <vector>

namespace orvanta::e2e {
namespace {

using namespace std::chrono_literals;

// Covers both Xvfb writing its number and the display answering a connection.
constexpr std::chrono::milliseconds kStartBound = 20s;
constexpr std::chrono::milliseconds kPoll = 50ms;
// Applies to each tray attempt separately, so with kTrayAttempts the wait for a tray can reach
// about 24 s.
constexpr std::chrono::milliseconds kTrayBound = 8s;
constexpr int kTrayAttempts = 3;

// Tray hosts that implement the freedesktop system tray on a bare X display, in order of choice.
constexpr const char* kTrayHosts[] = {"stalonetray", "trayer", "wmdocker"};

// Tries each PATH entry in order and returns the first one that is a regular file with execute
// permission. With PATH unset it searches "/usr/bin:/bin". An empty entry, as in "a::b", gives
// path("") / program, which is just the bare name relative to the working directory.
std::optional<std::filesystem::path> OnPath(std::string_view program) {
  const char* path = std::getenv("PATH");
  std::string_view rest = path ? path : "/usr/bin:/bin";
  while (!rest.empty()) {
    const std::size_t colon = rest.find(':');
    const std::filesystem::path candidate =
        std::filesystem::path(rest.substr(0, colon)) / std::string(program);
    // Passing an error_code keeps is_regular_file from throwing on an entry that cannot be
    // examined; such an entry just counts as not found.
    std::error_code ec;
    if (std::filesystem::is_regular_file(candidate, ec) && ::access(candidate.c_str(), X_OK) == 0)
      return candidate;
    // For "/a:/b", "/a" is tried first, then rest becomes "/b". With no colon left, that last
    // entry has been tried and rest is emptied, which ends the loop.
    rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
  }
  return std::nullopt;
}

// The order of kTrayHosts decides which host is used when several are installed.
std::optional<std::filesystem::path> TrayHost() {
  for (const char* name : kTrayHosts) {
    if (auto found = OnPath(name)) return found;
  }
  return std::nullopt;
}

// Only trayer gets placement options; any other host runs with no arguments besides its own path.
std::vector<std::string> TrayHostArguments(const std::filesystem::path& host) {
  const std::string name = host.filename().string();
  if (name == "trayer") return {host.string(), "--edge", "top", "--align", "right"};
  return {host.string()};
}

// A client connection to the display; empty when it does not answer.
class Connection {
 public:
  // xcb_connect returns a connection object even when it fails, so the error is checked here. A
  // failed connection is still freed with xcb_disconnect and then stored as null, which makes the
  // object test false.
  explicit Connection(const std::string& display) : c_(xcb_connect(display.c_str(), nullptr)) {
    if (xcb_connection_has_error(c_)) {
      xcb_disconnect(c_);
      c_ = nullptr;
    }
  }
  ~Connection() {
    if (c_) xcb_disconnect(c_);
  }
  // Not copyable, so each connection is disconnected exactly once.
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  explicit operator bool() const { return c_ != nullptr; }

  // Whether a client owns the system tray selection of screen 0: a notification area is there.
  bool TrayOwned() {
    if (!c_) return false;
    constexpr std::string_view kSelection = "_NET_SYSTEM_TRAY_S0";
    // only_if_exists is 0, so the atom is created if the server lacks it. xcb replies are
    // malloc'd, which is why both are released with std::free.
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
        c_, xcb_intern_atom(c_, 0, kSelection.size(), kSelection.data()), nullptr);
    if (!atom) return false;
    xcb_get_selection_owner_reply_t* owner =
        xcb_get_selection_owner_reply(c_, xcb_get_selection_owner(c_, atom->atom), nullptr);
    // A failed owner query counts as no tray.
    const bool owned = owner && owner->owner != XCB_NONE;
    std::free(owner);
    std::free(atom);
    return owned;
  }

 private:
  xcb_connection_t* c_;
};

// The display number Xvfb wrote to its standard output (-displayfd 1), once it did: a line of
// digits alone (its complaints about displays in use go to the same file).
std::optional<std::string> WrittenDisplay(std::string_view output) {
  // Only whole lines are judged. For "...in use\n99\n" the result is ":99". A bare "99" with no
  // newline yet gives nullopt, and the caller polls again.
  while (!output.empty()) {
    const std::size_t end = output.find('\n');
    if (end == std::string_view::npos) return std::nullopt;  // not written whole yet
    const std::string_view line = output.substr(0, end);
    output.remove_prefix(end + 1);
    if (!line.empty() && line.find_first_not_of("0123456789") == std::string_view::npos) {
      return ":" + std::string(line);
    }
  }
  return std::nullopt;
}

}  // namespace

// Xvfb is checked first, so it is the one reported when both Xvfb and the tray host are missing.
std::optional<std::string> VirtualDisplay::Missing(bool withTray) {
  if (!OnPath("Xvfb")) return "Xvfb (Debian package xvfb)";
  if (withTray && !TrayHost()) return "a system tray host (Debian package trayer)";
  return std::nullopt;
}

VirtualDisplay::VirtualDisplay(const std::filesystem::path& scratch, bool withTray) {
  // Nothing is started when something is missing.
  if (auto missing = Missing(withTray)) throw std::runtime_error("not installed: " + *missing);
  ChildOptions server;
  // -displayfd 1 has Xvfb choose a free display number and print it on standard output. -nolisten
  // tcp keeps the server off TCP.
  server.argv = {OnPath("Xvfb")->string(),
                 "-displayfd",
                 "1",
                 "-nolisten",
                 "tcp",
                 "-screen",
                 "0",
                 "1024x768x24"};
  server.output = scratch / "xvfb.out";
  server.deathSignal = SIGKILL;
  server_ = std::make_unique<ChildProcess>(server);
  const auto deadline = std::chrono::steady_clock::now() + kStartBound;
  while (true) {
    // A written number is not enough on its own. name_ is kept, and the connection is retried on
    // each poll until it answers.
    if (auto name = WrittenDisplay(server_->Output())) {
      name_ = *name;
      if (Connection(name_)) break;
    }
    // This is checked after the connect attempt, so a server that wrote its number and then died
    // still ends in an exception carrying its output.
    if (!server_->Running()) throw std::runtime_error("Xvfb ended: " + server_->Output());
    if (std::chrono::steady_clock::now() > deadline) throw std::runtime_error("no display");
    std::this_thread::sleep_for(kPoll);
  }
  if (!withTray) return;
  // A tray host now and then dies or stalls while it starts on a fresh display (trayer and
  // wmdocker alike): it gets a few tries, each with its own bound.
  std::string failures;
  // Each attempt writes to its own file, tray1.out to tray3.out, and adds its reason to failures;
  // the constructor throws only after all three attempts fail.
  for (int attempt = 1; attempt <= kTrayAttempts; ++attempt) {
    if (StartTray(scratch / ("tray" + std::to_string(attempt) + ".out"), &failures)) return;
  }
  throw std::runtime_error("no notification area:" + failures);
}

// TrayHost() is dereferenced without a check because the constructor's Missing(true) already found
// a host.
bool VirtualDisplay::StartTray(const std::filesystem::path& output, std::string* failures) {
  ChildOptions tray;
  tray.argv = TrayHostArguments(*TrayHost());
  tray.env = {{"DISPLAY", name_}};
  tray.output = output;
  tray.deathSignal = SIGKILL;
  tray_ = std::make_unique<ChildProcess>(tray);
  const auto deadline = std::chrono::steady_clock::now() + kTrayBound;
  // If this connection fails, TrayOwned stays false and the loop runs until the host ends or the
  // bound passes.
  Connection watch(name_);
  while (!watch.TrayOwned()) {
    if (!tray_->Running() || std::chrono::steady_clock::now() > deadline) {
      // Whether the host ended is read before Finish, which decides between " took no selection"
      // and the two ended messages. An empty exit code from Finish is reported as an end by a
      // signal.
      const bool ended = !tray_->Running();
      const std::optional<int> code = tray_->Finish();
      *failures += " [" + tray.argv[0] +
                   (!ended ? " took no selection"
                    : code ? " ended with exit code " + std::to_string(*code)
                           : " ended by a signal") +
                   ": " + tray_->Output() + "]";
      // Ends the failed host so that the next attempt starts on a display with no other tray host
      // running.
      tray_.reset();
      return false;
    }
    std::this_thread::sleep_for(kPoll);
  }
  return true;
}

VirtualDisplay::~VirtualDisplay() {
  // The tray host is ended before the X server it is drawing on.
  tray_.reset();
  server_.reset();
}

// Opens a fresh connection on every call, so a display that no longer answers reports no tray.
bool VirtualDisplay::HasTray() const { return Connection(name_).TrayOwned(); }

void VirtualDisplay::AddClientEnvironment(std::map<std::string, std::string>& env) const {
  env["DISPLAY"] = name_;
  env["QT_QPA_PLATFORM"] = "xcb";
  // detect_leaks=0 is appended only when ASAN_OPTIONS is already set; otherwise the variable is
  // left out.
  if (const char* asan = std::getenv("ASAN_OPTIONS")) {
    env["ASAN_OPTIONS"] = std::string(asan) + ":detect_leaks=0";
  }
}

}  // namespace orvanta::e2e
