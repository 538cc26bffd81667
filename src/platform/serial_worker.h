#pragma once
// One worker thread serving a FIFO queue of jobs: jobs run one at a time, in the order they were
// posted. The gateway processes every device request and every relay this way, so no two of them
// ever interleave.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace orvanta::platform {

class SerialWorker {
 public:
  SerialWorker();
  // Finishes the job in progress, drops the ones still queued, joins the thread.
  ~SerialWorker();
  SerialWorker(const SerialWorker&) = delete;
  SerialWorker& operator=(const SerialWorker&) = delete;

  // Queues a job; returns false once the worker is stopping. A job that throws is dropped with its
  // exception: jobs handle their own failures.
  bool Post(std::function<void()> job);
  // Jobs waiting (not counting the one running).
  std::size_t Pending() const;
  bool Busy() const;
  // How long the job in progress has run by `now`; zero while no job runs. A job that runs far
  // longer than any job may is wedged (the watchdog's test).
  std::chrono::steady_clock::duration RunningFor(
      std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now()) const;
  void Stop();

 private:
  void Run();

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> jobs_;
  bool stopping_ = false;
  bool busy_ = false;
  std::chrono::steady_clock::time_point busySince_;
  std::thread thread_;
};

}  // namespace orvanta::platform
