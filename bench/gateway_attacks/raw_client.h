#pragma once
// A client socket as an attacker holds it: from a chosen loopback address (127.0.0.0/8 gives every
// attack its own addresses on one machine), writing without waiting for answers, reading only
// when told to.
#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace orvanta::bench {

class RawClient {
 public:
  RawClient() = default;
  ~RawClient();
  RawClient(RawClient&& other) noexcept;
  RawClient& operator=(RawClient&& other) noexcept;
  RawClient(const RawClient&) = delete;
  RawClient& operator=(const RawClient&) = delete;

  // Connects from `source` (an IPv4 address) to 127.0.0.1:port within `timeout`.
  bool Connect(const std::string& source, int port,
               std::chrono::milliseconds timeout = std::chrono::seconds(2));
  // Writes what the socket takes within `timeout`; returns the bytes written. Stops early when
  // the gateway closed the connection.
  std::size_t Send(std::string_view bytes, std::chrono::milliseconds timeout);
  // Reads and drops whatever has arrived, without waiting. Returns the bytes read.
  std::size_t Drain();
  // Reads until `count` answers (up to the CR LF after "</orvanta>") arrived or `timeout` passed.
  std::size_t ReadAnswers(std::size_t count, std::chrono::milliseconds timeout);
  // The next answer whole, or nothing when none came within `timeout`.
  std::optional<std::string> ReadAnswer(std::chrono::milliseconds timeout);
  // True once the gateway closed (or reset) the connection, found without waiting.
  bool ClosedByPeer();
  bool Open() const { return fd_ >= 0; }
  void Close();

 private:
  int fd_ = -1;
  bool peerClosed_ = false;
  std::string tail_;  // what was read of answers not yet whole
};

}  // namespace orvanta::bench
