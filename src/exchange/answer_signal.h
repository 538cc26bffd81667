#pragma once
// The front desk's answer-ready flag. The shell's bus reader sets it when message 1280 arrives;
// the worker running an exchange clears it before posting and waits on it, waking at once when
// it is set.
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace orvanta::exchange {

class AnswerSignal {
 public:
  void Set();
  void Clear();
  bool IsSet() const;
  // True as soon as the flag is set (at once when it already is); false after `timeout`.
  bool WaitFor(std::chrono::milliseconds timeout);
  // For shutting down: every wait, now and later, ends at once, whatever Clear does after it.
  void ReleaseForever();

 private:
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  bool set_ = false;
  bool released_ = false;
};

}  // namespace orvanta::exchange
