#pragma once
// The payment relay's calls, made on threads of their own beside the request worker: a call may
// take as long as the relay's limits allow (8 s), and every device waits for the worker, none
// should wait for the relay unless it asked it. Calls start in the order posted, at most
// `threads` at a time. The gateway serves each connection's requests one at a time, so a
// connection has at most one call out, and a device's call waits for at most one call of each
// connection ahead of it.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "waiterhub/payrelay/deferred_relay.h"

namespace orvanta::waiterhub::service {

class RelayLane {
 public:
  // Runs on the lane's thread with the call's result.
  using Done = std::function<void(payrelay::RelayResult result)>;

  RelayLane(payrelay::PaymentRelay& relay, std::size_t threads);
  ~RelayLane();
  RelayLane(const RelayLane&) = delete;
  RelayLane& operator=(const RelayLane&) = delete;

  // Queues the call; false once the lane is stopping (`done` is then never called).
  bool Post(payrelay::RelayCall call, Done done);
  // Drops the calls not started and waits for those being made (end them first by cancelling
  // the relay's requests).
  void Stop();

 private:
  struct Job {
    payrelay::RelayCall call;
    Done done;
  };
  void Run();

  payrelay::PaymentRelay& relay_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job> jobs_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace orvanta::waiterhub::service
