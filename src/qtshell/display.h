#pragma once
// Whether there is a screen to show windows on, decided before Qt starts: a shell without one
// runs headless instead of failing in Qt's platform plugin.

namespace orvanta::qtshell {

// An X or Wayland display, or a Qt platform other than offscreen.
bool DisplayAvailable();

}  // namespace orvanta::qtshell
