/*
 * Makes posted payment relay calls on a fixed set of threads: Post queues a job under the mutex
 * and wakes one thread, Run takes jobs front first and hands each result to the job's callback,
 * and Stop sets the stop flag and joins the threads.
 */
#include "waiterhub/service/relay_lane.h"

#include <optional>

namespace orvanta::waiterhub::service {

RelayLane::RelayLane(payrelay::PaymentRelay& relay, std::size_t threads) : relay_(relay) {
  for (std::size_t i = 0; i < threads; ++i) threads_.emplace_back([this] { Run(); });
}

RelayLane::~RelayLane() { Stop(); }

bool RelayLane::Post(payrelay::RelayCall call, Done done) {
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return false;
    jobs_.push_back({std::move(call), std::move(done)});
  }
  wake_.notify_one();
  return true;
}

void RelayLane::Stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    // Queued jobs are dropped without their done being called; only calls a thread has already
    // taken run to the end.
    jobs_.clear();
  }
  wake_.notify_all();
  for (std::thread& t : threads_) {
    // A thread cannot join itself, so Stop called on a lane thread skips it; that thread sees
    // stopping_ at its next wait and returns.
    if (t.joinable() && t.get_id() != std::this_thread::get_id()) t.join();
  }
}

void RelayLane::Run() {
  for (;;) {
    Job job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      if (stopping_) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    // A relay reports its failures as results; whatever else escapes still answers the call, so
    // that the request it belongs to is served again and answered.
    std::optional<payrelay::RelayResult> result;
    try {
      result = payrelay::MakeCall(relay_, job.call);
    } catch (const std::exception& e) {
      result = payrelay::FailedCall(job.call, e.what());
    } catch (...) {
      result = payrelay::FailedCall(job.call, "unknown failure");
    }
    job.done(std::move(*result));
  }
}

}  // namespace orvanta::waiterhub::service
