/*
 * Decides from the environment alone whether a screen exists: a set QT_QPA_PLATFORM decides by
 * itself, else a non-empty DISPLAY or WAYLAND_DISPLAY does.
 */
#include "qtshell/display.h"

#include <cstdlib>
#include <string_view>

namespace orvanta::qtshell {

bool DisplayAvailable() {
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  if (platform && *platform) return std::string_view(platform) != "offscreen";
  const char* x = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (wayland && *wayland);
}

}  // namespace orvanta::qtshell
