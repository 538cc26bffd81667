#include "radiohub/translate/worker_inbox.h"

#include <algorithm>
#include <limits>

namespace orvanta::radiohub::translate {
namespace {

// Messages that only say "read that file now": two of them waiting ask for the same thing.
bool SaysReadAgain(std::int64_t msg) {
  return msg == platform::kMsgExchange || msg == kThreadShortMessage ||
         msg == kThreadDownloadConsent;
}

}  // namespace

void WorkerInbox::Post(const ThreadMessage& m) {
  std::function<void()> wake;
  bool posted = true;
  {
    std::lock_guard lock(mutex_);
    if (m.msg == kThreadNotice) {
      const int handset = m.wParam >= 0 && m.wParam <= kMaxNoticeHandset ? int(m.wParam) : 0;
      // The worker is woken by the first notice it has not taken yet; the others wait with it.
      posted = notices_.empty();
      std::int64_t& count = notices_[handset];
      if (count < std::numeric_limits<std::int64_t>::max()) ++count;
    } else if (m.msg == kThreadQuit) {
      quit_ = true;
      queue_.push_back(m);
    } else if (!SaysReadAgain(m.msg) ||
               std::find(queue_.begin(), queue_.end(), m) == queue_.end()) {
      queue_.push_back(m);
    }
    wake = wake_;
  }
  if (!posted) return;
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

std::vector<NoticeCount> WorkerInbox::TakeNotices() {
  std::lock_guard lock(mutex_);
  std::vector<NoticeCount> counts;
  for (const auto& [handset, count] : notices_) counts.push_back({handset, count});
  notices_.clear();
  return counts;
}

bool WorkerInbox::QuitPosted() const {
  std::lock_guard lock(mutex_);
  return quit_;
}

}  // namespace orvanta::radiohub::translate
