#pragma once
// A virtual X display for tests of the programs with their windows: Xvfb on a display number it
// picks itself, and optionally a notification area (a system tray host) on it, so that a program
// shows its tray icon as on a restaurant's desktop. Found on the PATH; Available() says whether
// they are installed (scripts/install-deps.sh installs them).
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "child_process.h"

namespace orvanta::e2e {

class VirtualDisplay {
 public:
  // What is missing to run a display (with a tray host when `withTray`); nullopt when nothing.
  static std::optional<std::string> Missing(bool withTray);

  // Starts Xvfb, and the tray host when `withTray`, and waits until the display answers and the
  // tray owns its selection. Throws std::runtime_error when it cannot. `scratch` receives their
  // output.
  VirtualDisplay(const std::filesystem::path& scratch, bool withTray);
  ~VirtualDisplay();
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;

  // ":<number>", for DISPLAY.
  const std::string& Name() const { return name_; }
  // True while a notification area is there (a tray host owns the system tray selection).
  bool HasTray() const;
  // Sets what a Qt program needs to show its windows here: DISPLAY and the xcb platform. In a
  // sanitizer build the program's leak check is turned off: what the X client libraries keep
  // until the process ends is theirs; leaks of our own code are caught by the window tests on the
  // offscreen platform.
  void AddClientEnvironment(std::map<std::string, std::string>& env) const;

 private:
  // Starts the tray host and waits until it owns the selection; false (the reason added to
  // `failures`) when it ended or did not take it in time.
  bool StartTray(const std::filesystem::path& output, std::string* failures);

  std::string name_;
  std::unique_ptr<ChildProcess> server_;
  std::unique_ptr<ChildProcess> tray_;
};

}  // namespace orvanta::e2e
