/*
 * Keeps one line of requests per connection and a turn list of connections that have a request
 * ready and none being served. Push adds to a line, Take serves the connection at the front and
 * marks it serving, and Release or Return puts it back in turn.
 */
#include "waiterhub/gateway/fair_request_queue.h"

namespace orvanta::waiterhub::gateway {

void FairRequestQueue::Push(QueuedRequest request) {
  std::lock_guard lock(mutex_);
  const ConnectionId id = request.connection;
  Line& line = lines_[id];
  line.requests.push_back(std::move(request));
  ++size_;
  // A connection enters the turns only when it is idle and this is its only request. Otherwise it
  // is already in the turns, or Release will put it back.
  if (!line.serving && line.requests.size() == 1) turns_.push_back(id);
}

std::optional<QueuedRequest> FairRequestQueue::Take() {
  std::lock_guard lock(mutex_);
  if (turns_.empty()) return std::nullopt;
  const ConnectionId id = turns_.front();
  turns_.pop_front();
  Line& line = lines_.at(id);
  QueuedRequest next = std::move(line.requests.front());
  line.requests.pop_front();
  line.serving = true;
  --size_;
  return next;
}

void FairRequestQueue::Release(ConnectionId connection) {
  std::lock_guard lock(mutex_);
  auto it = lines_.find(connection);
  if (it == lines_.end() || !it->second.serving) return;
  it->second.serving = false;
  if (it->second.requests.empty()) {
    // An idle connection with nothing waiting is removed, so the map does not grow with
    // connections that have gone quiet.
    lines_.erase(it);
  } else {
    turns_.push_back(connection);
  }
}

void FairRequestQueue::Return(QueuedRequest request) {
  std::lock_guard lock(mutex_);
  const ConnectionId id = request.connection;
  Line& line = lines_[id];
  line.requests.push_front(std::move(request));
  ++size_;
  line.serving = false;
  turns_.push_back(id);
}

std::size_t FairRequestQueue::Size() const {
  std::lock_guard lock(mutex_);
  return size_;
}

bool FairRequestQueue::Ready() const {
  std::lock_guard lock(mutex_);
  return !turns_.empty();
}

}  // namespace orvanta::waiterhub::gateway
