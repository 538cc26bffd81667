#include "radiohub/translate/worker_inbox.h"

namespace orvanta::radiohub::translate {

void WorkerInbox::Post(const ThreadMessage& m) {
  std::function<void()> wake;
  {
    std::lock_guard lock(mutex_);
    if (m.msg == kThreadQuit) quit_ = true;
    if (queue_.size() < kMaxWaiting || m.msg == kThreadQuit) queue_.push_back(m);
    wake = wake_;
  }
  posted_.notify_all();
  if (wake) wake();
}

void WorkerInbox::SetWakeHook(std::function<void()> hook) {
  std::lock_guard lock(mutex_);
  wake_ = std::move(hook);
}

std::optional<ThreadMessage> WorkerInbox::WaitFor(std::int64_t maxMsg,
                                                  std::chrono::steady_clock::time_point deadline) {
  std::unique_lock lock(mutex_);
  auto take = [&]() -> std::optional<ThreadMessage> {
    if (quit_) return ThreadMessage{kThreadQuit, 0, 0};
    for (auto it = queue_.begin(); it != queue_.end(); ++it) {
      if (it->msg <= maxMsg) {
        const ThreadMessage m = *it;
        queue_.erase(it);
        return m;
      }
    }
    return std::nullopt;
  };
  while (true) {
    if (auto m = take()) return m;
    // A message that came with the time-out still counts.
    if (posted_.wait_until(lock, deadline) == std::cv_status::timeout) return take();
  }
}

std::vector<ThreadMessage> WorkerInbox::TakeAll() {
  std::lock_guard lock(mutex_);
  std::vector<ThreadMessage> all(queue_.begin(), queue_.end());
  queue_.clear();
  return all;
}

bool WorkerInbox::QuitPosted() const {
  std::lock_guard lock(mutex_);
  return quit_;
}

}  // namespace orvanta::radiohub::translate
