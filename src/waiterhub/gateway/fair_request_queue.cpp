#include "waiterhub/gateway/fair_request_queue.h"

namespace orvanta::waiterhub::gateway {

void FairRequestQueue::Push(QueuedRequest request) {
  std::lock_guard lock(mutex_);
  std::deque<QueuedRequest>& mine = waiting_[request.connection];
  if (mine.empty()) turns_.push_back(request.connection);
  mine.push_back(std::move(request));
  ++size_;
}

std::optional<QueuedRequest> FairRequestQueue::Take() {
  std::lock_guard lock(mutex_);
  if (turns_.empty()) return std::nullopt;
  const ConnectionId id = turns_.front();
  turns_.pop_front();
  auto it = waiting_.find(id);
  QueuedRequest next = std::move(it->second.front());
  it->second.pop_front();
  if (it->second.empty()) {
    waiting_.erase(it);
  } else {
    turns_.push_back(id);
  }
  --size_;
  return next;
}

std::size_t FairRequestQueue::Size() const {
  std::lock_guard lock(mutex_);
  return size_;
}

}  // namespace orvanta::waiterhub::gateway
