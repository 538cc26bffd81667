#pragma once
// The well-behaved device that shares the gateway with an attack: the demo's registered waiter
// device DEVCLIENT01 on 127.0.0.1, connecting afresh four times a second and asking `check`. It
// counts the requests answered within a second of connecting, and the slowest answer.
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

namespace orvanta::bench {

struct ProbeFigures {
  int asked = 0;
  int answeredInTime = 0;  // within one second, connecting included
  double slowestMs = 0;    // of the answered ones; a request never answered counts as its bound
  int notConnected = 0;    // the connection itself was not made within the second
};

class WellBehavedDevice {
 public:
  explicit WellBehavedDevice(int port);
  ~WellBehavedDevice();
  WellBehavedDevice(const WellBehavedDevice&) = delete;
  WellBehavedDevice& operator=(const WellBehavedDevice&) = delete;

  // Requests are counted only while measuring (an attack may stall the front desk on purpose
  // for a while).
  void Measure(bool on) { measuring_ = on; }
  ProbeFigures Figures() const;

 private:
  void Run();

  int port_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> measuring_{true};
  mutable std::mutex mutex_;
  ProbeFigures figures_;
  std::thread thread_;
};

}  // namespace orvanta::bench
