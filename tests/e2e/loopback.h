#pragma once
// Loopback networking for end-to-end tests: free ports and a small UDP socket.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace orvanta::e2e {

// A port that is free on all IPv4 addresses for TCP and for UDP alike, as the gateway binds both.
int FreeTcpAndUdpPort();

// True when something accepts TCP connections on 127.0.0.1:port.
bool AcceptsConnections(int port);

// Holds a TCP port on all IPv4 addresses without listening: nobody else can bind it, and
// connections to it are refused.
class TcpPortHolder {
 public:
  explicit TcpPortHolder(int port);  // throws when the port cannot be bound
  ~TcpPortHolder();
  TcpPortHolder(const TcpPortHolder&) = delete;
  TcpPortHolder& operator=(const TcpPortHolder&) = delete;

 private:
  int fd_ = -1;
};

class UdpSocket {
 public:
  // Bound to `address`:`port` (port 0: any free one). `broadcastListener` adds SO_REUSEADDR and
  // SO_BROADCAST, so it also receives what is sent to a broadcast address. Throws on failure.
  UdpSocket(const std::string& address, int port, bool broadcastListener = false);
  ~UdpSocket();
  UdpSocket(const UdpSocket&) = delete;
  UdpSocket& operator=(const UdpSocket&) = delete;

  int Port() const { return port_; }
  bool SendTo(const std::string& address, int port, std::string_view bytes);
  // The next datagram and its sender's address, or nullopt after `timeout`.
  struct Datagram {
    std::string bytes;
    std::string sender;
  };
  std::optional<Datagram> Receive(std::chrono::milliseconds timeout);

 private:
  int fd_ = -1;
  int port_ = 0;
};

}  // namespace orvanta::e2e
