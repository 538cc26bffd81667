#pragma once
// Window messages between processes. A window handle is a positive decimal number; a program's
// main window handle is its process id. Each window has a Unix datagram socket at
// "<bus dir>/<handle>"; a message is one datagram holding "msg wParam lParam" in decimal.
// Titles are symbolic links "<bus dir>/@<title>" whose target is the handle.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvanta::platform {

struct BusMessage {
  std::int64_t msg = 0;
  std::int64_t wParam = 0;
  std::int64_t lParam = 0;
  bool operator==(const BusMessage&) const = default;
};

constexpr std::int64_t kMsgProbe = 0;        // liveness probe, ignored by receivers
constexpr std::int64_t kMsgClose = 16;       // WM_CLOSE
constexpr std::int64_t kMsgExchange = 1280;  // command file exchange (0x0500)
constexpr std::int64_t kMsgHeartbeat = 3037;

// "$ORVANTA_BUS", else "$XDG_RUNTIME_DIR/orvanta", else "/tmp/orvanta-<uid>"; created with mode
// 0700 when missing.
std::filesystem::path BusDirectory();

// The datagram text of a message, and its parse (nullopt for anything malformed).
std::string FormatBusMessage(const BusMessage& m);
std::optional<BusMessage> ParseBusMessage(std::string_view datagram);

// Posts to a handle. Fails silently (returns false) when no live endpoint is there, as posting to
// a dead window does.
bool PostBusMessage(std::int64_t handle, const BusMessage& m,
                    const std::filesystem::path& dir = BusDirectory());

// True when an endpoint answers a probe for that handle.
bool IsBusHandleAlive(std::int64_t handle, const std::filesystem::path& dir = BusDirectory());

// The handle behind a title, when its endpoint is alive.
std::optional<std::int64_t> FindBusWindow(std::string_view title,
                                          const std::filesystem::path& dir = BusDirectory());

// A window's endpoint: bound on construction (replacing a stale socket of a dead process; throws
// std::runtime_error when a live endpoint already has the handle), removed on destruction
// together with the titles it registered.
class BusEndpoint {
 public:
  explicit BusEndpoint(std::int64_t handle, std::filesystem::path dir = BusDirectory());
  ~BusEndpoint();
  BusEndpoint(const BusEndpoint&) = delete;
  BusEndpoint& operator=(const BusEndpoint&) = delete;

  std::int64_t Handle() const { return handle_; }
  // Non-blocking socket, for poll() or a socket notifier.
  int Fd() const { return fd_; }

  // The next well-formed message other than a probe, without blocking.
  std::optional<BusMessage> TryReceive();
  // Waits up to `timeout` for the next message.
  std::optional<BusMessage> Receive(std::chrono::milliseconds timeout);

  // Creates "@<title>" pointing at this handle, replacing a link to a dead endpoint. Returns false
  // when a live window already holds the title.
  bool RegisterTitle(std::string_view title);

 private:
  std::int64_t handle_;
  std::filesystem::path dir_;
  std::filesystem::path socketPath_;
  std::vector<std::filesystem::path> titles_;
  int fd_ = -1;
};

}  // namespace orvanta::platform
