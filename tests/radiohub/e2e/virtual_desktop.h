#pragma once
// An X display of its own for a test (Xvfb), with or without a notification area (trayer as the
// system tray), so that a windowed program meets the desktop a restaurant's computer has. Both
// programs end with the object.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "child_process.h"

namespace orvanta::e2e {

class VirtualDesktop {
 public:
  // Why a desktop with (or without) a notification area cannot be had here; nullopt when it can.
  static std::optional<std::string> Missing(bool notificationArea);

  // Starts the display (and the tray); throws std::runtime_error when either does not come up.
  VirtualDesktop(const std::filesystem::path& scratch, bool notificationArea);

  // The DISPLAY value, ":N".
  const std::string& Display() const { return display_; }

 private:
  std::unique_ptr<ChildProcess> server_;
  std::unique_ptr<ChildProcess> tray_;
  std::string display_;
};

}  // namespace orvanta::e2e
