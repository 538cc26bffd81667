/*
 * Implements the two misbehaving test peers on raw POSIX sockets. SourcedConnection binds its
 * socket to a chosen loopback source address before connecting, so the gateway sees it as coming
 * from that address. Its ReadAnswer gathers bytes in pending_ and removes one complete answer at a
 * time. SilentRelay listens in its constructor and then starts a thread running Run, which polls
 * the listener and every accepted socket. Run and HangUp share open_ under mutex_, while the test
 * thread reads the atomic counters.
 */
#include "hostile_peers.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <stdexcept>

#include "device_connection.h"

namespace orvanta::e2e {
namespace {

using Clock = std::chrono::steady_clock;

sockaddr_in Loopback(const std::string& address, int port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  if (::inet_pton(AF_INET, address.c_str(), &a.sin_addr) != 1) {
    throw std::invalid_argument("not an IPv4 address: " + address);
  }
  return a;
}

int MillisLeft(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  // A deadline already passed gives 0, so poll only checks and returns; a negative value would
  // make poll wait without end.
  return int(std::max<long long>(0, left.count()));
}

}  // namespace

SourcedConnection::SourcedConnection(const std::string& source, int port) {
  fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
  const sockaddr_in from = Loopback(source, 0);
  const sockaddr_in to = Loopback("127.0.0.1", port);
  if (fd_ < 0 || ::bind(fd_, reinterpret_cast<const sockaddr*>(&from), sizeof from) != 0 ||
      ::connect(fd_, reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0) {
    // A throwing constructor runs no destructor, so the socket is closed here.
    if (fd_ >= 0) ::close(fd_);
    throw std::runtime_error("cannot connect from " + source);
  }
}

SourcedConnection::~SourcedConnection() {
  if (fd_ >= 0) ::close(fd_);
}

bool SourcedConnection::Send(std::string_view bytes) {
  while (!bytes.empty()) {
    // MSG_NOSIGNAL turns a write to a closed connection into an error return instead of a SIGPIPE
    // that would end the test process.
    const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n <= 0) return false;
    bytes.remove_prefix(std::size_t(n));
  }
  return true;
}

bool SourcedConnection::ReadAnswer(std::chrono::milliseconds bound) {
  const auto deadline = Clock::now() + bound;
  for (;;) {
    // A nonzero length marks a complete answer at the front of pending_; only that prefix is
    // erased, so a second answer read in the same chunk is kept for the next call.
    if (const std::size_t length = devclient::AnswerLength(pending_, false); length > 0) {
      pending_.erase(0, length);
      return true;
    }
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, MillisLeft(deadline)) <= 0) return false;
    char buffer[4096];
    const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
    // End of stream and errors both give false, the same result as a timeout.
    if (n <= 0) return false;
    pending_.append(buffer, std::size_t(n));
  }
}

bool SourcedConnection::ClosedByGateway(std::chrono::milliseconds bound) {
  const auto deadline = Clock::now() + bound;
  for (;;) {
    pollfd p{fd_, POLLIN, 0};
    // Bytes that arrive meanwhile are read and dropped, so any answers still in flight do not
    // count as a close.
    if (::poll(&p, 1, MillisLeft(deadline)) <= 0) return false;
    char buffer[4096];
    const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
    if (n <= 0) return true;  // end of stream, or reset
  }
}

SilentRelay::SilentRelay(int port) {
  listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
  const int on = 1;
  ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in a = Loopback("127.0.0.1", port);
  socklen_t len = sizeof a;
  if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
      ::listen(listener_, 64) != 0 ||
      ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
    throw std::runtime_error("the silent relay cannot listen");
  }
  port_ = ntohs(a.sin_port);
  thread_ = std::thread([this] { Run(); });
}

SilentRelay::~SilentRelay() {
  // Run checks stop_ at least every 50 ms, so the join returns soon; HangUp comes after it so no
  // poll is running on the closed sockets.
  stop_ = true;
  thread_.join();
  HangUp();
  ::close(listener_);
}

void SilentRelay::HangUp() {
  std::lock_guard lock(mutex_);
  for (int fd : open_) ::close(fd);
  open_.clear();
}

void SilentRelay::Run() {
  while (!stop_) {
    std::vector<pollfd> polled{{listener_, POLLIN, 0}};
    {
      std::lock_guard lock(mutex_);
      for (int fd : open_) polled.push_back({fd, POLLIN, 0});
    }
    if (::poll(polled.data(), polled.size(), 50) <= 0) continue;
    std::lock_guard lock(mutex_);
    if (polled[0].revents & POLLIN) {
      const int fd = ::accept(listener_, nullptr, nullptr);
      if (fd >= 0) {
        open_.push_back(fd);
        ++accepted_;
      }
    }
    for (std::size_t i = 1; i < polled.size(); ++i) {
      if (!polled[i].revents) continue;
      // Hung up meanwhile: no longer ours to read.
      auto it = std::find(open_.begin(), open_.end(), polled[i].fd);
      if (it == open_.end()) continue;
      char buffer[4096];
      // Only a read of 0 bytes, the caller's close, counts; received request bytes are dropped,
      // and a connection with nothing left to read stays open.
      if (::recv(*it, buffer, sizeof buffer, MSG_DONTWAIT) == 0) {
        ::close(*it);
        open_.erase(it);
        ++closedByCaller_;
      }
    }
  }
}

}  // namespace orvanta::e2e
