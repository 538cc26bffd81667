#include "platform/service_notify.h"

#include <systemd/sd-daemon.h>

namespace orvanta::platform {
namespace {

// sd_notify answers 0 without $NOTIFY_SOCKET, a positive number once the datagram went out and a
// negative errno when it could not be sent; a service manager that is gone is no reason to stop.
bool Send(const char* state) { return ::sd_notify(0, state) > 0; }

}  // namespace

bool NotifyReady() { return Send("READY=1"); }

bool NotifyStopping() { return Send("STOPPING=1"); }

bool NotifyWatchdog() { return Send("WATCHDOG=1"); }

std::optional<std::chrono::microseconds> WatchdogInterval() {
  std::uint64_t usec = 0;
  if (::sd_watchdog_enabled(0, &usec) <= 0 || usec == 0) return std::nullopt;
  return std::chrono::microseconds(usec);
}

WatchdogPacer::WatchdogPacer() : WatchdogPacer(WatchdogInterval()) {}

WatchdogPacer::WatchdogPacer(std::optional<std::chrono::microseconds> interval)
    : interval_(interval) {}

bool WatchdogPacer::Ping(std::chrono::steady_clock::time_point now) {
  if (!interval_) return false;
  if (last_ && now - *last_ < *interval_ / 2) return false;
  last_ = now;
  return NotifyWatchdog();
}

}  // namespace orvanta::platform
