#pragma once
// Peers that misbehave on purpose, for end-to-end tests on loopback: a device connection from a
// chosen source address (127.0.0.0/8 gives a test as many addresses as it likes), and a payment
// relay that accepts connections and never answers.
#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace orvanta::e2e {

class SourcedConnection {
 public:
  // Connects from `source` (an IPv4 address) to 127.0.0.1:port; throws when it cannot.
  SourcedConnection(const std::string& source, int port);
  ~SourcedConnection();
  SourcedConnection(const SourcedConnection&) = delete;
  SourcedConnection& operator=(const SourcedConnection&) = delete;

  bool Send(std::string_view bytes);
  // Reads until an answer is complete: true; false when the gateway closed
  // the connection or `bound` passed first.
  bool ReadAnswer(std::chrono::milliseconds bound);
  // True once the gateway closed (or reset) the connection, waiting at most `bound` for it.
  bool ClosedByGateway(std::chrono::milliseconds bound);

 private:
  int fd_ = -1;
  std::string pending_;
};

// A TCP listener on 127.0.0.1 that takes every connection, reads what comes and never writes a
// byte: a payment relay that never answers. It tells how many connections it took and whether
// the other side has given up on them.
class SilentRelay {
 public:
  // On 127.0.0.1:port (0: a free port); throws when it cannot listen.
  explicit SilentRelay(int port = 0);
  ~SilentRelay();
  SilentRelay(const SilentRelay&) = delete;
  SilentRelay& operator=(const SilentRelay&) = delete;

  int Port() const { return port_; }
  std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }
  int Accepted() const { return accepted_; }
  // Connections the caller closed (the relay request ended on the caller's side).
  int ClosedByCaller() const { return closedByCaller_; }
  // Closes every connection taken so far without an answer: the calls in progress end at once.
  void HangUp();

 private:
  void Run();

  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> accepted_{0};
  std::atomic<int> closedByCaller_{0};
  std::mutex mutex_;
  std::vector<int> open_;
  std::thread thread_;
};

}  // namespace orvanta::e2e
