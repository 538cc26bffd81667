/*
 * Keeps the flag under a mutex with a condition variable; released_ is never reset.
 */
#include "exchange/answer_signal.h"

namespace orvanta::exchange {

void AnswerSignal::Set() {
  {
    std::lock_guard lock(mutex_);
    set_ = true;
  }
  // Notified after unlocking, so woken waiters need not block on the mutex again.
  changed_.notify_all();
}

void AnswerSignal::Clear() {
  std::lock_guard lock(mutex_);
  set_ = false;
}

bool AnswerSignal::IsSet() const {
  std::lock_guard lock(mutex_);
  return set_;
}

bool AnswerSignal::WaitFor(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  // The predicate covers a Set made before the wait, as well as spurious wakeups.
  return changed_.wait_for(lock, timeout, [this] { return set_ || released_; });
}

void AnswerSignal::ReleaseForever() {
  {
    std::lock_guard lock(mutex_);
    released_ = true;
  }
  changed_.notify_all();
}

}  // namespace orvanta::exchange
