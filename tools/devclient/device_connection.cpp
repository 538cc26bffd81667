/*
 * Speaks the gateway's framing over a blocking TCP socket. A text answer ends at the first CR LF
 * after the root end tag, in single-byte text or UTF-16LE; a download is a fixed count of bytes
 * unless an error answer comes first; a converted text file ends when the gateway closes. pending_
 * keeps whatever arrived past the answer just returned, so the next read starts from it, and Close
 * drops it. Each read sets one deadline at its start.
 */
#include "device_connection.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "text/codec.h"

namespace orvanta::devclient {
namespace {

constexpr std::string_view kRootEnd = "</orvanta>";
const std::string kRootEndUtf16 = text::Utf8ToUtf16Le("</orvanta>");
// A cap on buffered bytes: ReadAnswer gives up past it, and ReadUntilClosed stops reading past it.
constexpr std::size_t kMaxAnswer = 64u << 20;

using Clock = std::chrono::steady_clock;

// The result is clamped at zero because poll with a negative timeout would wait forever, while
// zero returns at once.
int RemainingMs(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return left.count() < 0 ? 0 : static_cast<int>(left.count());
}

}  // namespace

std::size_t AnswerLength(std::string_view buffer, bool utf16) {
  // The gateway writes the answer, whose text may end with a line break of its own, and then
  // CR LF: the answer ends at the first CR LF after the root's end tag.
  std::string_view rootEnd = utf16 ? std::string_view(kRootEndUtf16) : kRootEnd;
  std::size_t at = buffer.find(rootEnd);
  if (utf16) {
    // The end tag must sit on a UTF-16 unit boundary.
    while (at != std::string_view::npos && at % 2 != 0) at = buffer.find(rootEnd, at + 1);
  }
  if (at == std::string_view::npos) return 0;
  // Example: an end tag at byte 100 with CR LF at 110 gives a length of 112; no end tag or no CR
  // LF yet gives 0, meaning incomplete.
  std::size_t crlf = buffer.find("\r\n", at + rootEnd.size());
  return crlf == std::string_view::npos ? 0 : crlf + 2;
}

std::string AnswerForDisplay(std::string_view answer, bool utf16) {
  if (utf16) {
    // The last four bytes are dropped before converting, and an answer shorter than four bytes
    // converts as empty.
    std::string_view body = answer.substr(0, answer.size() >= 4 ? answer.size() - 4 : 0);
    return text::Utf16LeToUtf8(body) + "\n";
  }
  std::string_view head = answer.substr(0, 80);
  // The declaration is looked for only in the first 80 bytes; without one the text is read as GBK.
  const bool declaredUtf8 =
      head.find("UTF-8") != std::string_view::npos || head.find("utf-8") != std::string_view::npos;
  return declaredUtf8 ? std::string(answer) : text::GbkToUtf8(answer);
}

bool IsErrorAnswer(std::string_view bytes) {
  const std::size_t length = AnswerLength(bytes, false);
  // Only a complete framed answer that starts with '<' counts, and errorflag is looked for only
  // inside that answer, so file bytes after it cannot make it one.
  return length > 0 && bytes.starts_with("<") &&
         bytes.substr(0, length).find("errorflag") != std::string_view::npos;
}

DeviceConnection::~DeviceConnection() { Close(); }

void DeviceConnection::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  // Buffered bytes belong to the old socket and must not reach the next connection.
  pending_.clear();
}

std::string DeviceConnection::Connect(const std::string& host, int port,
                                      std::chrono::milliseconds timeout) {
  Close();
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (int rc = getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found); rc != 0) {
    return "cannot resolve " + host + ": " + gai_strerror(rc);
  }
  std::string error = "cannot connect to " + host + ":" + std::to_string(port);
  const auto deadline = Clock::now() + timeout;
  // Retry while the gateway is still starting up: a refused connection is tried again until the
  // time runs out.
  while (fd_ < 0) {
    bool refused = false;
    // Each resolved address is tried in turn, and the first that connects gets TCP_NODELAY so
    // small requests are not held back.
    for (addrinfo* a = found; a && fd_ < 0; a = a->ai_next) {
      int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
      if (fd < 0) continue;
      if (::connect(fd, a->ai_addr, a->ai_addrlen) == 0) {
        int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        fd_ = fd;
        break;
      }
      const bool thisRefused = errno == ECONNREFUSED;
      refused = refused || thisRefused;
      error = "cannot connect to " + host + ":" + std::to_string(port) + ": " +
              (thisRefused ? std::string("the connection was refused (nothing listens there)")
                           : std::string(std::strerror(errno)));
      ::close(fd);
    }
    // Only a refusal is retried, every 50 ms until the deadline; any other failure ends after one
    // pass and returns the last reason recorded.
    if (fd_ >= 0 || !refused || RemainingMs(deadline) == 0) break;
    ::usleep(50 * 1000);
  }
  freeaddrinfo(found);
  return fd_ >= 0 ? std::string() : error;
}

bool DeviceConnection::Send(std::string_view bytes) {
  while (!bytes.empty() && fd_ >= 0) {
    // MSG_NOSIGNAL turns a closed peer into an error return instead of SIGPIPE; a partial send
    // loops for the rest.
    ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return bytes.empty();
}

std::optional<std::string> DeviceConnection::ReadAnswer(bool utf16,
                                                        std::chrono::milliseconds timeout,
                                                        bool* closed) {
  if (closed) *closed = false;
  const auto deadline = Clock::now() + timeout;
  char chunk[65536];
  while (fd_ >= 0) {
    // An answer already buffered by an earlier read is returned without touching the socket; a
    // buffer over kMaxAnswer gives up but keeps the connection open.
    if (std::size_t n = AnswerLength(pending_, utf16); n > 0) {
      std::string answer = pending_.substr(0, n);
      pending_.erase(0, n);
      return answer;
    }
    if (pending_.size() > kMaxAnswer) break;
    pollfd p{fd_, POLLIN, 0};
    int ready = ::poll(&p, 1, RemainingMs(deadline));
    // A timeout keeps the connection and the partial bytes, unlike a peer close, which closes and
    // drops both.
    if (ready == 0) return std::nullopt;
    if (ready < 0) {
      if (errno == EINTR) continue;
      break;
    }
    ssize_t got = ::recv(fd_, chunk, sizeof chunk, 0);
    if (got <= 0) {
      if (got < 0 && errno == EINTR) continue;
      if (closed) *closed = true;
      Close();
      return std::nullopt;
    }
    pending_.append(chunk, static_cast<std::size_t>(got));
  }
  return std::nullopt;
}

// Appends the bytes of a single recv; false on timeout, poll error or close, and only a close
// shuts the connection.
bool DeviceConnection::ReadMore(Clock::time_point deadline) {
  char chunk[65536];
  while (fd_ >= 0) {
    pollfd p{fd_, POLLIN, 0};
    const int ready = ::poll(&p, 1, RemainingMs(deadline));
    if (ready == 0) return false;
    if (ready < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    const ssize_t got = ::recv(fd_, chunk, sizeof chunk, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      Close();
      return false;
    }
    pending_.append(chunk, static_cast<std::size_t>(got));
    return true;
  }
  return false;
}

std::optional<std::string> DeviceConnection::ReadDownload(std::size_t size,
                                                          std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  if (pending_.capacity() < size) pending_.reserve(size);
  for (;;) {
    // An error answer at the front wins over the size, since it arrives in place of the file.
    if (pending_.starts_with("<") && IsErrorAnswer(pending_)) {
      const std::size_t length = AnswerLength(pending_, false);
      std::string answer = pending_.substr(0, length);
      pending_.erase(0, length);
      return answer;
    }
    if (pending_.size() >= size) {
      std::string bytes;
      // An exact fit swaps the buffer out without copying, and extra bytes stay for the next read;
      // a size of 0 returns an empty string at once.
      if (pending_.size() == size) {
        bytes.swap(pending_);
      } else {
        bytes = pending_.substr(0, size);
        pending_.erase(0, size);
      }
      return bytes;
    }
    if (!ReadMore(deadline)) return std::nullopt;
  }
}

std::string DeviceConnection::ReadUntilClosed(std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  // A moved-from string's contents are unspecified, so clear returns pending_ to empty.
  std::string all = std::move(pending_);
  pending_.clear();
  char chunk[65536];
  while (fd_ >= 0 && all.size() <= kMaxAnswer) {
    pollfd p{fd_, POLLIN, 0};
    // A timeout or poll error ends the read without closing, and whatever arrived is returned,
    // never a failure.
    if (::poll(&p, 1, RemainingMs(deadline)) <= 0) break;
    ssize_t got = ::recv(fd_, chunk, sizeof chunk, 0);
    if (got <= 0) {
      Close();
      break;
    }
    all.append(chunk, static_cast<std::size_t>(got));
  }
  return all;
}

}  // namespace orvanta::devclient
