/*
 * Starts a private X server and, when asked, a system tray on it, so an end-to-end test can run a
 * windowed program against them. Missing checks that each needed program is found on PATH. The
 * constructor calls it first, starts Xvfb and polls its output until a display number appears. If
 * a tray is wanted, it then starts trayer on that display and polls the window tree until trayer's
 * panel shows. If either wait runs out, it throws with the child's output.
 */
#include "virtual_desktop.h"

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <thread>

#include "text/gbk_width.h"
#include "text/lines.h"

namespace orvanta::e2e {
namespace {

using namespace std::chrono_literals;

// A program's path found through PATH, as a shell would.
std::optional<std::filesystem::path> Which(const std::string& program) {
  // With PATH unset the search falls back to /usr/bin and /bin, and empty entries are skipped, so
  // a program is never looked up relative to the current folder.
  const char* path = std::getenv("PATH");
  for (const std::string& folder : text::SplitText(path ? path : "/usr/bin:/bin", ":")) {
    const std::filesystem::path candidate = std::filesystem::path(folder) / program;
    if (!folder.empty() && ::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return std::nullopt;
}

// Polls done every 50 ms until it holds or bound has passed; done is always tried at least once,
// so a condition already true returns at once without sleeping.
bool Until(const std::function<bool()>& done, std::chrono::milliseconds bound) {
  const auto end = std::chrono::steady_clock::now() + bound;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(50ms);
  }
  return true;
}

}  // namespace

// Xvfb is needed in every case, while trayer and xwininfo are needed only with a notification
// area; the first program not found is the one reported.
std::optional<std::string> VirtualDesktop::Missing(bool notificationArea) {
  if (!Which("Xvfb")) return "Xvfb is not installed (Debian: xvfb)";
  if (notificationArea && !Which("trayer")) return "trayer is not installed (Debian: trayer)";
  if (notificationArea && !Which("xwininfo")) return "xwininfo is not installed (x11-utils)";
  return std::nullopt;
}

VirtualDesktop::VirtualDesktop(const std::filesystem::path& scratch, bool notificationArea) {
  if (const auto missing = Missing(notificationArea)) throw std::runtime_error(*missing);
  // Xvfb picks a free display number and writes it to its standard output.
  const auto serverLog = scratch / "xvfb.log";
  server_ = std::make_unique<ChildProcess>(
      ChildOptions{{Which("Xvfb")->string(), "-displayfd", "1", "-nolisten", "tcp", "-screen", "0",
                    "1024x768x24"},
                   {},
                   serverLog,
                   SIGKILL});
  if (!Until(
          [&] {
            // The whole output is read again on each poll; the first line that is only digits once
            // trimmed, say "99", becomes display_ ":99".
            for (const std::string& line : text::SplitLinesCopy(server_->Output())) {
              const std::string number(text::Trim(line));
              if (!number.empty() && number.find_first_not_of("0123456789") == std::string::npos) {
                display_ = ":" + number;
                return true;
              }
            }
            return false;
          },
          10s)) {
    throw std::runtime_error("Xvfb did not start: " + server_->Output());
  }
  if (!notificationArea) return;
  tray_ = std::make_unique<ChildProcess>(ChildOptions{
      {Which("trayer")->string()}, {{"DISPLAY", display_}}, scratch / "tray.log", SIGKILL});
  // The tray is ready once its panel window is on the display.
  const std::string xwininfo = Which("xwininfo")->string();
  if (!Until(
          [&] {
            // xwininfo runs anew on each poll with a 5 s bound of its own and lists the whole
            // window tree of the new display; the tray counts as up once a window named "panel"
            // appears.
            const RunResult tree = RunProgram(ChildOptions{{xwininfo, "-root", "-tree"},
                                                           {{"DISPLAY", display_}},
                                                           scratch / "xwininfo.log",
                                                           SIGKILL},
                                              5s);
            std::filesystem::remove(scratch / "xwininfo.log");
            return tree.output.find("\"panel\"") != std::string::npos;
          },
          10s)) {
    throw std::runtime_error("trayer did not start: " + tray_->Output());
  }
}

}  // namespace orvanta::e2e
