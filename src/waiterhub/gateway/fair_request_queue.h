#pragma once
// The requests waiting for the worker, served in turn by connection, by deficit round robin: each
// turn gives a connection credit for kTurnBytes, and it is served while its next request costs no
// more than its credit (a request costs its bytes plus kRequestCostBytes). Each connection's
// requests stay in the order they came; a device with one ordinary request waits at most one turn
// of each other connection, and a connection sending megabyte requests gets one of them served
// only every few turns, not one per turn. The I/O side pushes, the worker takes; a mutex guards
// both.
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "waiterhub/gateway/connection_ledger.h"
#include "waiterhub/gateway/request_framer.h"

namespace orvanta::waiterhub::gateway {

inline constexpr std::size_t kTurnBytes = 64 * kKiB;
inline constexpr std::size_t kRequestCostBytes = 2 * kKiB;

struct QueuedRequest {
  ConnectionId connection = 0;
  std::string peerAddress;
  FramedRequest request;
};

class FairRequestQueue {
 public:
  void Push(QueuedRequest request);
  // The next request in the connections' turns; nullopt when none waits.
  std::optional<QueuedRequest> Take();
  std::size_t Size() const;

 private:
  struct Waiting {
    std::deque<QueuedRequest> requests;
    std::size_t credit = 0;
    bool inTurn = false;  // its turn has begun (credit given) and not ended yet
  };

  mutable std::mutex mutex_;
  std::unordered_map<ConnectionId, Waiting> waiting_;
  std::deque<ConnectionId> turns_;  // connections with requests waiting, the one in turn first
  std::size_t size_ = 0;
};

}  // namespace orvanta::waiterhub::gateway
