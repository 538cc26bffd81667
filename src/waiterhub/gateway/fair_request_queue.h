#pragma once
// The requests waiting for the worker, served in turn by connection: each connection's requests
// stay in the order they came, and a connection with many waiting takes one turn like any other,
// so a device with one request is not kept behind another's backlog. The I/O side pushes, the
// worker takes; a mutex guards both.
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "waiterhub/gateway/connection_ledger.h"
#include "waiterhub/gateway/request_framer.h"

namespace orvanta::waiterhub::gateway {

struct QueuedRequest {
  ConnectionId connection = 0;
  std::string peerAddress;
  FramedRequest request;
};

class FairRequestQueue {
 public:
  void Push(QueuedRequest request);
  // The oldest request of the connection whose turn it is; nullopt when none waits.
  std::optional<QueuedRequest> Take();
  std::size_t Size() const;

 private:
  mutable std::mutex mutex_;
  std::unordered_map<ConnectionId, std::deque<QueuedRequest>> waiting_;
  std::deque<ConnectionId> turns_;  // connections with requests waiting, next turn first
  std::size_t size_ = 0;
};

}  // namespace orvanta::waiterhub::gateway
