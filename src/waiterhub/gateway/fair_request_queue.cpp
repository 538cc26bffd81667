#include "waiterhub/gateway/fair_request_queue.h"

namespace orvanta::waiterhub::gateway {
namespace {

std::size_t CostOf(const QueuedRequest& r) { return r.request.text.size() + kRequestCostBytes; }

}  // namespace

void FairRequestQueue::Push(QueuedRequest request) {
  std::lock_guard lock(mutex_);
  Waiting& mine = waiting_[request.connection];
  if (mine.requests.empty()) turns_.push_back(request.connection);
  mine.requests.push_back(std::move(request));
  ++size_;
}

std::optional<QueuedRequest> FairRequestQueue::Take() {
  std::lock_guard lock(mutex_);
  // Ends when a request fits: every turn that serves none adds credit.
  while (!turns_.empty()) {
    const ConnectionId id = turns_.front();
    auto it = waiting_.find(id);
    Waiting& w = it->second;
    if (!w.inTurn) {
      w.credit += kTurnBytes;
      w.inTurn = true;
    }
    const std::size_t cost = CostOf(w.requests.front());
    if (cost <= w.credit) {
      w.credit -= cost;
      QueuedRequest next = std::move(w.requests.front());
      w.requests.pop_front();
      --size_;
      if (w.requests.empty()) {
        // Credit is not saved up while a connection has nothing waiting.
        waiting_.erase(it);
        turns_.pop_front();
      }
      return next;
    }
    w.inTurn = false;
    turns_.pop_front();
    turns_.push_back(id);
  }
  return std::nullopt;
}

std::size_t FairRequestQueue::Size() const {
  std::lock_guard lock(mutex_);
  return size_;
}

}  // namespace orvanta::waiterhub::gateway
