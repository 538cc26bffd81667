#include "raw_client.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace orvanta::bench {
namespace {

using Clock = std::chrono::steady_clock;

int MsLeft(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return left.count() < 0 ? 0 : static_cast<int>(left.count());
}

// An answer ends at the first CR LF after its root's end tag (its text may end with a line break
// of its own). Returns the length of the first whole answer in `bytes`, 0 when none is whole.
std::size_t AnswerLength(std::string_view bytes) {
  const std::size_t root = bytes.find("</orvanta>");
  if (root == std::string_view::npos) return 0;
  const std::size_t crlf = bytes.find("\r\n", root);
  return crlf == std::string_view::npos ? 0 : crlf + 2;
}

}  // namespace

RawClient::~RawClient() { Close(); }

RawClient::RawClient(RawClient&& other) noexcept
    : fd_(other.fd_), peerClosed_(other.peerClosed_), tail_(std::move(other.tail_)) {
  other.fd_ = -1;
}

RawClient& RawClient::operator=(RawClient&& other) noexcept {
  if (this != &other) {
    Close();
    fd_ = other.fd_;
    peerClosed_ = other.peerClosed_;
    tail_ = std::move(other.tail_);
    other.fd_ = -1;
  }
  return *this;
}

void RawClient::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

bool RawClient::Connect(const std::string& source, int port, std::chrono::milliseconds timeout) {
  Close();
  peerClosed_ = false;
  fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd_ < 0) return false;
  sockaddr_in from{};
  from.sin_family = AF_INET;
  ::inet_pton(AF_INET, source.c_str(), &from.sin_addr);
  if (::bind(fd_, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0) {
    Close();
    return false;
  }
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(static_cast<uint16_t>(port));
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd_, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0 && errno != EINPROGRESS) {
    Close();
    return false;
  }
  pollfd p{fd_, POLLOUT, 0};
  int error = 0;
  socklen_t len = sizeof error;
  if (::poll(&p, 1, static_cast<int>(timeout.count())) != 1 ||
      ::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &len) != 0 || error != 0) {
    Close();
    return false;
  }
  return true;
}

std::size_t RawClient::Send(std::string_view bytes, std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  std::size_t sent = 0;
  while (fd_ >= 0 && sent < bytes.size()) {
    const ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n > 0) {
      sent += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
      peerClosed_ = true;
      break;
    }
    pollfd p{fd_, POLLOUT, 0};
    const int left = MsLeft(deadline);
    if (left == 0 || ::poll(&p, 1, left) <= 0) break;
  }
  return sent;
}

std::size_t RawClient::Drain() {
  std::size_t total = 0;
  char buffer[65536];
  while (fd_ >= 0) {
    const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
    if (n > 0) {
      total += static_cast<std::size_t>(n);
      continue;
    }
    if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) peerClosed_ = true;
    break;
  }
  return total;
}

std::size_t RawClient::ReadAnswers(std::size_t count, std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  std::size_t answers = 0;
  char buffer[65536];
  while (fd_ >= 0 && answers < count && !peerClosed_) {
    const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
    if (n > 0) {
      tail_.append(buffer, static_cast<std::size_t>(n));
      for (std::size_t length = AnswerLength(tail_); length > 0; length = AnswerLength(tail_)) {
        ++answers;
        tail_.erase(0, length);
      }
      // Keep only what may still hold the start of an end tag, unless one is open already.
      if (tail_.find("</orvanta>") == std::string::npos && tail_.size() > 16) {
        tail_.erase(0, tail_.size() - 16);
      }
      continue;
    }
    if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
      peerClosed_ = true;
      break;
    }
    pollfd p{fd_, POLLIN, 0};
    const int left = MsLeft(deadline);
    if (left == 0 || ::poll(&p, 1, left) <= 0) break;
  }
  return answers;
}

std::optional<std::string> RawClient::ReadAnswer(std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  std::string answer;
  char buffer[65536];
  while (fd_ >= 0 && !peerClosed_) {
    const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
    if (n > 0) {
      answer.append(buffer, static_cast<std::size_t>(n));
      if (AnswerLength(answer) > 0) return answer;
      continue;
    }
    if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
      peerClosed_ = true;
      break;
    }
    pollfd p{fd_, POLLIN, 0};
    const int left = MsLeft(deadline);
    if (left == 0 || ::poll(&p, 1, left) <= 0) break;
  }
  return std::nullopt;
}

bool RawClient::ClosedByPeer() {
  if (fd_ >= 0 && !peerClosed_) Drain();
  return fd_ < 0 || peerClosed_;
}

}  // namespace orvanta::bench
