#pragma once
// What a program started as a systemd service of Type=notify tells its service manager: that it
// is ready, that it is stopping, and that it is alive (the watchdog ping). The service manager
// names its socket in $NOTIFY_SOCKET; without one (started by hand, by the front desk, in a test)
// every call here does nothing and returns false.
#include <chrono>
#include <optional>

namespace orvanta::platform {

// READY=1: the program serves now (systemctl start returns, units ordered after it start).
bool NotifyReady();
// STOPPING=1: the program ends on its own or on request.
bool NotifyStopping();
// WATCHDOG=1: the program's loops still turn.
bool NotifyWatchdog();

// The watchdog's time-out set for this process ($WATCHDOG_USEC, for $WATCHDOG_PID when that is
// set), or nullopt when no watchdog watches it.
std::optional<std::chrono::microseconds> WatchdogInterval();

// Pings the watchdog from a loop that turns often, at most once every half interval: the loop
// calls Ping() every turn and the service manager hears from it well within the time-out.
class WatchdogPacer {
 public:
  // Reads the watchdog's interval once; without a watchdog Ping() never pings.
  WatchdogPacer();
  explicit WatchdogPacer(std::optional<std::chrono::microseconds> interval);

  bool Enabled() const { return interval_.has_value(); }
  // Pings when half the interval has passed since the last ping (the first call always pings).
  // True when it pinged.
  bool Ping(std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now());

 private:
  std::optional<std::chrono::microseconds> interval_;
  std::optional<std::chrono::steady_clock::time_point> last_;
};

}  // namespace orvanta::platform
