#pragma once
// The requests waiting for the worker, served in turn by connection, one request per turn: the
// connection in turn gives its oldest request and goes to the back of the line when it has more.
// A connection whose request is being served (by the worker, or beside it while the payment relay
// is asked) is out of the turns until that request is done, so each connection's requests are
// served one at a time and in the order they came, and its answers go out in that order. A device
// with one request waits for at most one request of each other connection, however many that
// connection has sent. The I/O side pushes, the worker takes and releases, the relay calls return;
// a mutex guards them all.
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
  // The oldest request of the connection in turn; nullopt when no connection has one ready. The
  // connection is out of the turns until Release or Return.
  std::optional<QueuedRequest> Take();
  // The request taken from `connection` is done: its next one, if any, waits for its turn.
  void Release(ConnectionId connection);
  // The request taken is to be served again (it waited beside the worker): it is its connection's
  // first again, and the connection waits for its turn at the back of the line.
  void Return(QueuedRequest request);
  // Requests waiting (taken ones not counted).
  std::size_t Size() const;
  // A request can be taken now.
  bool Ready() const;

 private:
  struct Line {
    std::deque<QueuedRequest> requests;
    bool serving = false;  // one of its requests was taken and is not done
  };

  mutable std::mutex mutex_;
  std::unordered_map<ConnectionId, Line> lines_;
  std::deque<ConnectionId> turns_;  // connections with a request ready, in turn order
  std::size_t size_ = 0;
};

}  // namespace orvanta::waiterhub::gateway
