/*
 * Runs posted jobs on one thread in FIFO order. Post and Stop share the queue and flags under one
 * mutex, and wake_ rouses the thread when a job arrives or stopping begins; busy_ and busySince_
 * track the running job for Busy and RunningFor.
 */
#include "platform/serial_worker.h"

namespace orvanta::platform {

SerialWorker::SerialWorker() : thread_([this] { Run(); }) {}

SerialWorker::~SerialWorker() { Stop(); }

void SerialWorker::Stop() {
  {
    std::lock_guard lock(mutex_);
    // Calls made after the thread has been joined return at once.
    if (stopping_ && !thread_.joinable()) return;
    stopping_ = true;
    jobs_.clear();
  }
  wake_.notify_all();
  // A job that calls Stop would otherwise join its own thread, which throws.
  if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

bool SerialWorker::Post(std::function<void()> job) {
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return false;
    jobs_.push_back(std::move(job));
  }
  wake_.notify_one();
  return true;
}

std::size_t SerialWorker::Pending() const {
  std::lock_guard lock(mutex_);
  return jobs_.size();
}

bool SerialWorker::Busy() const {
  std::lock_guard lock(mutex_);
  return busy_;
}

std::chrono::steady_clock::duration SerialWorker::RunningFor(
    std::chrono::steady_clock::time_point now) const {
  std::lock_guard lock(mutex_);
  // A `now` earlier than busySince_ gives zero rather than a negative duration.
  if (!busy_ || now < busySince_) return {};
  return now - busySince_;
}

void SerialWorker::Run() {
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      // Stopping wins over waiting jobs, which Stop has cleared anyway.
      if (stopping_) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
      busy_ = true;
      busySince_ = std::chrono::steady_clock::now();
    }
    try {
      job();
    } catch (...) {
    }
    std::lock_guard lock(mutex_);
    busy_ = false;
  }
}

}  // namespace orvanta::platform
