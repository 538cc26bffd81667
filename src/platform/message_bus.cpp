#include "platform/message_bus.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <system_error>

namespace orvanta::platform {
namespace {

// The longest well-formed datagram is three 20-character numbers and two spaces (62 bytes);
// anything longer is malformed and is not even copied out in full.
constexpr std::size_t kMaxDatagram = 64;

[[noreturn]] void Fail(const std::string& what, const std::filesystem::path& path, int error) {
  throw std::runtime_error(what + " " + path.string() + ": " + std::strerror(error));
}

// Closes a descriptor at the end of a scope.
class ScopedFd {
 public:
  explicit ScopedFd(int fd) : fd_(fd) {}
  ~ScopedFd() {
    if (fd_ >= 0) ::close(fd_);
  }
  ScopedFd(const ScopedFd&) = delete;
  ScopedFd& operator=(const ScopedFd&) = delete;
  int Get() const { return fd_; }
  int Release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_;
};

// Serialises the check-then-replace steps (stale sockets, dead title links) between processes
// that share the bus directory, so two of them never both replace the same entry.
class DirectoryLock {
 public:
  explicit DirectoryLock(const std::filesystem::path& dir)
      : fd_(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    if (fd_.Get() < 0) return;
    while (::flock(fd_.Get(), LOCK_EX) != 0 && errno == EINTR) {
    }
  }
  bool Held() const { return fd_.Get() >= 0; }  // the lock is released when the fd closes

 private:
  ScopedFd fd_;
};

bool ToSocketAddress(const std::filesystem::path& path, sockaddr_un& address) {
  std::memset(&address, 0, sizeof address);
  address.sun_family = AF_UNIX;
  const std::string& text = path.native();
  if (text.empty() || text.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, text.data(), text.size());
  return true;
}

std::filesystem::path EndpointPath(const std::filesystem::path& dir, std::int64_t handle) {
  return dir / std::to_string(handle);
}

bool ValidTitle(std::string_view title) {
  return !title.empty() && title.find('/') == std::string_view::npos &&
         title.find('\0') == std::string_view::npos;
}

std::filesystem::path TitlePath(const std::filesystem::path& dir, std::string_view title) {
  return dir / ("@" + std::string(title));
}

enum class SendResult {
  kDelivered,
  kNoEndpoint,  // no socket file, or a socket file nobody is bound to: a dead window
  kQueueFull,   // a live window that is not reading; the message is lost like a dead window's,
                // but the window is alive and must not be taken for stale
  kFailed,      // anything else (path too long, no permission, out of descriptors)
};

SendResult SendDatagram(const std::filesystem::path& path, std::string_view payload) {
  sockaddr_un address;
  if (!ToSocketAddress(path, address)) return SendResult::kFailed;
  ScopedFd fd(::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0));
  if (fd.Get() < 0) return SendResult::kFailed;
  for (;;) {
    ssize_t sent = ::sendto(fd.Get(), payload.data(), payload.size(), MSG_DONTWAIT | MSG_NOSIGNAL,
                            reinterpret_cast<const sockaddr*>(&address), sizeof address);
    if (sent >= 0) return SendResult::kDelivered;
    switch (errno) {
      case EINTR:
        continue;
      case ECONNREFUSED:
      case ENOENT:
        return SendResult::kNoEndpoint;
      case EAGAIN:
        return SendResult::kQueueFull;
      default:
        return SendResult::kFailed;
    }
  }
}

bool IsAlive(SendResult result) {
  return result == SendResult::kDelivered || result == SendResult::kQueueFull;
}

SendResult Probe(const std::filesystem::path& path) {
  return SendDatagram(path, FormatBusMessage({kMsgProbe, 0, 0}));
}

// The handle a title link points at, when the link exists and holds a handle.
std::optional<std::int64_t> ReadTitleLink(const std::filesystem::path& link) {
  char target[32];
  ssize_t n = ::readlink(link.c_str(), target, sizeof target);
  if (n <= 0 || n >= static_cast<ssize_t>(sizeof target)) return std::nullopt;
  std::int64_t handle = 0;
  auto [end, error] = std::from_chars(target, target + n, handle);
  if (error != std::errc() || end != target + n || handle <= 0) return std::nullopt;
  return handle;
}

bool ReadDecimal(std::string_view text, std::int64_t& value) {
  if (text.empty() || text.size() > 20) return false;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

// Makes sure `dir` is a directory only this user can enter, creating it with mode 0700. Sockets
// in a directory others may write to could be replaced or spoofed, so a directory that belongs to
// another user, or a symbolic link in its place, is refused.
void PrepareBusDirectory(const std::filesystem::path& dir) {
  std::error_code ec;
  if (dir.has_parent_path()) std::filesystem::create_directories(dir.parent_path(), ec);
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
    Fail("cannot create bus directory", dir, errno);
  }
  struct stat info;
  if (::lstat(dir.c_str(), &info) != 0) Fail("cannot inspect bus directory", dir, errno);
  if (!S_ISDIR(info.st_mode)) Fail("bus directory is not a plain directory:", dir, ENOTDIR);
  if (info.st_uid != ::geteuid()) Fail("bus directory belongs to another user:", dir, EPERM);
  if ((info.st_mode & 077) != 0 && ::chmod(dir.c_str(), 0700) != 0) {
    Fail("cannot restrict bus directory", dir, errno);
  }
}

}  // namespace

std::filesystem::path BusDirectory() {
  std::filesystem::path dir;
  if (const char* bus = std::getenv("ORVANTA_BUS"); bus && *bus) {
    dir = bus;
  } else if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
    dir = std::filesystem::path(runtime) / "orvanta";
  } else {
    dir = "/tmp/orvanta-" + std::to_string(::getuid());
  }
  PrepareBusDirectory(dir);
  return dir;
}

std::string FormatBusMessage(const BusMessage& m) {
  return std::to_string(m.msg) + ' ' + std::to_string(m.wParam) + ' ' + std::to_string(m.lParam);
}

std::optional<BusMessage> ParseBusMessage(std::string_view datagram) {
  if (datagram.size() > kMaxDatagram) return std::nullopt;
  std::size_t first = datagram.find(' ');
  if (first == std::string_view::npos) return std::nullopt;
  std::size_t second = datagram.find(' ', first + 1);
  if (second == std::string_view::npos) return std::nullopt;
  BusMessage m;
  if (!ReadDecimal(datagram.substr(0, first), m.msg) ||
      !ReadDecimal(datagram.substr(first + 1, second - first - 1), m.wParam) ||
      !ReadDecimal(datagram.substr(second + 1), m.lParam)) {
    return std::nullopt;
  }
  return m;
}

bool PostBusMessage(std::int64_t handle, const BusMessage& m, const std::filesystem::path& dir) {
  if (handle <= 0) return false;
  return SendDatagram(EndpointPath(dir, handle), FormatBusMessage(m)) == SendResult::kDelivered;
}

bool IsBusHandleAlive(std::int64_t handle, const std::filesystem::path& dir) {
  if (handle <= 0) return false;
  return IsAlive(Probe(EndpointPath(dir, handle)));
}

std::optional<std::int64_t> FindBusWindow(std::string_view title,
                                          const std::filesystem::path& dir) {
  if (!ValidTitle(title)) return std::nullopt;
  std::optional<std::int64_t> handle = ReadTitleLink(TitlePath(dir, title));
  if (!handle || !IsBusHandleAlive(*handle, dir)) return std::nullopt;
  return handle;
}

BusEndpoint::BusEndpoint(std::int64_t handle, std::filesystem::path dir)
    : handle_(handle), dir_(std::move(dir)) {
  if (handle_ <= 0) throw std::invalid_argument("window handle must be positive");
  PrepareBusDirectory(dir_);
  socketPath_ = EndpointPath(dir_, handle_);
  sockaddr_un address;
  if (!ToSocketAddress(socketPath_, address)) {
    Fail("bus endpoint path too long:", socketPath_, ENAMETOOLONG);
  }

  ScopedFd fd(::socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  if (fd.Get() < 0) Fail("cannot create bus endpoint", socketPath_, errno);
  auto bind = [&] {
    return ::bind(fd.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  };

  DirectoryLock lock(dir_);
  if (!bind()) {
    if (errno != EADDRINUSE) Fail("cannot bind bus endpoint", socketPath_, errno);
    // The name is taken: either a live window has it, or a dead process left its socket file.
    SendResult probe = Probe(socketPath_);
    if (IsAlive(probe)) {
      throw std::runtime_error("window handle " + std::to_string(handle_) +
                               " is already in use on the bus " + dir_.string());
    }
    struct stat info;
    if (probe != SendResult::kNoEndpoint || ::lstat(socketPath_.c_str(), &info) != 0 ||
        !S_ISSOCK(info.st_mode)) {
      Fail("cannot take over bus endpoint", socketPath_, EADDRINUSE);
    }
    if (::unlink(socketPath_.c_str()) != 0 && errno != ENOENT) {
      Fail("cannot remove stale bus endpoint", socketPath_, errno);
    }
    if (!bind()) Fail("cannot bind bus endpoint", socketPath_, errno);
  }
  fd_ = fd.Release();
}

BusEndpoint::~BusEndpoint() {
  DirectoryLock lock(dir_);
  for (const auto& link : titles_) {
    if (ReadTitleLink(link) == handle_) ::unlink(link.c_str());
  }
  ::unlink(socketPath_.c_str());
  ::close(fd_);
}

std::optional<BusMessage> BusEndpoint::TryReceive() {
  char buffer[kMaxDatagram + 1];
  for (;;) {
    // MSG_TRUNC makes recv report the datagram's real length, so an oversized one is recognised.
    ssize_t n = ::recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT | MSG_TRUNC);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;  // EAGAIN: nothing waiting
    }
    if (static_cast<std::size_t>(n) > kMaxDatagram) continue;
    auto m = ParseBusMessage(std::string_view(buffer, static_cast<std::size_t>(n)));
    if (m && m->msg != kMsgProbe) return m;
  }
}

std::optional<BusMessage> BusEndpoint::Receive(std::chrono::milliseconds timeout) {
  using std::chrono::milliseconds;
  const auto deadline = std::chrono::steady_clock::now() + std::max(timeout, milliseconds(0));
  for (;;) {
    if (auto m = TryReceive()) return m;
    auto left = std::chrono::ceil<milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return std::nullopt;
    pollfd p{fd_, POLLIN, 0};
    int wait = static_cast<int>(std::min<std::int64_t>(left.count(), 1 << 30));
    if (::poll(&p, 1, wait) < 0 && errno != EINTR) return std::nullopt;
  }
}

bool BusEndpoint::RegisterTitle(std::string_view title) {
  if (!ValidTitle(title)) return false;
  const std::filesystem::path link = TitlePath(dir_, title);
  const std::string target = std::to_string(handle_);
  DirectoryLock lock(dir_);
  if (!lock.Held()) return false;
  if (::symlink(target.c_str(), link.c_str()) != 0) {
    if (errno != EEXIST) return false;
    std::optional<std::int64_t> holder = ReadTitleLink(link);
    if (holder != handle_) {
      if (holder && IsBusHandleAlive(*holder, dir_)) return false;
      // A dead window's link (or something that is no link of ours): put ours in its place at
      // once, so a finder never sees the title missing.
      std::filesystem::path temporary = dir_ / (".title-" + target);
      ::unlink(temporary.c_str());
      if (::symlink(target.c_str(), temporary.c_str()) != 0) return false;
      if (::rename(temporary.c_str(), link.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
      }
    }
  }
  for (const auto& known : titles_) {
    if (known == link) return true;
  }
  titles_.push_back(link);
  return true;
}

}  // namespace orvanta::platform
