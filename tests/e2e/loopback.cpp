/*
 * Helpers on raw IPv4 sockets for end-to-end tests: finding a port free for both TCP and UDP,
 * checking that something accepts connections, holding a TCP port, and sending and receiving
 * datagrams. The port search closes its probing sockets before it returns, so the port is only
 * free at that moment, and another program can still take it before the gateway binds.
 * TcpPortHolder keeps its bound socket for its whole lifetime. UdpSocket binds once and records
 * the port it actually got.
 */
#include "loopback.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace orvanta::e2e {
namespace {

sockaddr_in Address(const std::string& address, int port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<std::uint16_t>(port));
  if (::inet_pton(AF_INET, address.c_str(), &a.sin_addr) != 1) {
    throw std::runtime_error("not an IPv4 address: " + address);
  }
  return a;
}

// Binds a fresh socket of `type` to 0.0.0.0:port; returns the port bound, or 0 (socket closed).
int BindAny(int type, int port) {
  // SOCK_CLOEXEC keeps the descriptor out of programs that the tests start.
  const int fd = ::socket(AF_INET, type | SOCK_CLOEXEC, 0);
  if (fd < 0) return 0;
  sockaddr_in a = Address("0.0.0.0", port);
  int bound = 0;
  // When bind fails, bound stays 0 and the caller treats the port as taken.
  if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    bound = ntohs(a.sin_port);
  }
  ::close(fd);
  return bound;
}

}  // namespace

int FreeTcpAndUdpPort() {
  // A TCP port from the kernel may already be in use for UDP. For example, if TCP gets 41234 and
  // the UDP bind of 41234 fails, BindAny gives 0 and a new port is tried, up to 50 times.
  for (int attempt = 0; attempt < 50; ++attempt) {
    const int port = BindAny(SOCK_STREAM, 0);
    if (port != 0 && BindAny(SOCK_DGRAM, port) == port) return port;
  }
  throw std::runtime_error("no free port for TCP and UDP");
}

bool AcceptsConnections(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_in a = Address("127.0.0.1", port);
  // Success of the connect is the whole test; the socket is closed at once without sending
  // anything.
  const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  ::close(fd);
  return ok;
}

TcpPortHolder::TcpPortHolder(int port) {
  // The socket is bound but never put in listen state, so a connect to the port is refused.
  fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a = Address("0.0.0.0", port);
  if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    // errno is saved first because close may overwrite it.
    const std::string error = std::strerror(errno);
    if (fd_ >= 0) ::close(fd_);
    throw std::runtime_error("TCP bind " + std::to_string(port) + ": " + error);
  }
}

TcpPortHolder::~TcpPortHolder() { ::close(fd_); }

UdpSocket::UdpSocket(const std::string& address, int port, bool broadcastListener) {
  fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd_ < 0) throw std::runtime_error(std::string("UDP socket: ") + std::strerror(errno));
  if (broadcastListener) {
    int one = 1;
    ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    ::setsockopt(fd_, SOL_SOCKET, SO_BROADCAST, &one, sizeof one);
  }
  sockaddr_in a = Address(address, port);
  if (::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    const std::string error = std::strerror(errno);
    ::close(fd_);
    throw std::runtime_error("UDP bind " + address + ":" + std::to_string(port) + ": " + error);
  }
  // With port 0, getsockname tells which port the kernel assigned.
  socklen_t len = sizeof a;
  ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
  port_ = ntohs(a.sin_port);
}

UdpSocket::~UdpSocket() {
  if (fd_ >= 0) ::close(fd_);
}

bool UdpSocket::SendTo(const std::string& address, int port, std::string_view bytes) {
  sockaddr_in a = Address(address, port);
  // A partial send counts as failure.
  return ::sendto(fd_, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&a), sizeof a) ==
         static_cast<ssize_t>(bytes.size());
}

std::optional<UdpSocket::Datagram> UdpSocket::Receive(std::chrono::milliseconds timeout) {
  pollfd p{fd_, POLLIN, 0};
  // A timeout or poll error gives nullopt.
  if (::poll(&p, 1, static_cast<int>(timeout.count())) <= 0) return std::nullopt;
  // A datagram longer than 2048 bytes comes back cut to 2048.
  char buffer[2048];
  sockaddr_in from{};
  socklen_t len = sizeof from;
  const ssize_t n =
      ::recvfrom(fd_, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &len);
  if (n < 0) return std::nullopt;
  // Only the sender's address is returned; its port is dropped.
  char text[INET_ADDRSTRLEN] = {};
  ::inet_ntop(AF_INET, &from.sin_addr, text, sizeof text);
  return Datagram{std::string(buffer, static_cast<std::size_t>(n)), text};
}

}  // namespace orvanta::e2e
