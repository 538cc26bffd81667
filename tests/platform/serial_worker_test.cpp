/*
 * Checks SerialWorker: posted jobs run one at a time in posting order, a job that throws does not
 * stop later jobs, RunningFor and Busy report the job in progress, and Post returns false after
 * Stop.
 */
#include "platform/serial_worker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>
#include <vector>

namespace orvanta::platform {
namespace {

TEST(SerialWorker, RunsJobsOneAtATimeInPostingOrder) {
  std::vector<int> order;
  // running counts the jobs in progress; overlap counts each job that began while another was
  // still running.
  std::atomic<int> running{0};
  std::atomic<int> overlap{0};
  std::promise<void> done;
  {
    SerialWorker worker;
    for (int i = 0; i < 200; ++i) {
      worker.Post([&, i] {
        if (running.fetch_add(1) != 0) overlap++;
        order.push_back(i);  // unsynchronised on purpose: jobs never overlap
        running.fetch_sub(1);
      });
    }
    // This last job's signal means all 200 earlier jobs have finished before the worker goes out
    // of scope.
    worker.Post([&] { done.set_value(); });
    done.get_future().wait();
  }
  ASSERT_EQ(order.size(), 200u);
  for (int i = 0; i < 200; ++i) EXPECT_EQ(order[i], i);
  EXPECT_EQ(overlap.load(), 0);
}

TEST(SerialWorker, AThrowingJobDoesNotStopTheWorker) {
  SerialWorker worker;
  std::promise<int> result;
  worker.Post([] { throw std::runtime_error("boom"); });
  worker.Post([&] { result.set_value(7); });
  EXPECT_EQ(result.get_future().get(), 7);
}

TEST(SerialWorker, TellsHowLongTheJobInProgressHasRun) {
  using namespace std::chrono_literals;
  SerialWorker worker;
  // A time ten minutes ahead makes the expected durations fixed sizes that do not depend on
  // scheduling delays.
  const auto later = std::chrono::steady_clock::now() + 10min;
  EXPECT_EQ(worker.RunningFor(later), std::chrono::steady_clock::duration::zero());
  std::promise<void> started;
  std::promise<void> release;
  worker.Post([&] {
    started.set_value();
    release.get_future().wait();
  });
  started.get_future().wait();
  // RunningFor(later) is later minus the job's start, and the start is after now at the line
  // above, so it lies between 10 min minus scheduling slack and 10 min.
  EXPECT_GE(worker.RunningFor(later), 10min - 1s);
  EXPECT_LE(worker.RunningFor(later), 10min);
  // A moment before the job began counts as no time at all.
  EXPECT_EQ(worker.RunningFor(std::chrono::steady_clock::time_point{}),
            std::chrono::steady_clock::duration::zero());
  std::promise<void> next;
  release.set_value();
  // The next job runs only after the held one returns, so waiting for it proves the first job is
  // finished.
  worker.Post([&] { next.set_value(); });
  next.get_future().wait();
  // Once the queue is empty nothing runs (the worker marks itself idle just after the job).
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  // Busy is polled because the worker marks itself idle only after the job's body returns.
  while (worker.Busy() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(1ms);
  }
  EXPECT_EQ(worker.RunningFor(later), std::chrono::steady_clock::duration::zero());
}

TEST(SerialWorker, RefusesJobsOnceStopped) {
  SerialWorker worker;
  worker.Stop();
  // Post reports refusal with false instead of queueing a job that would never run.
  EXPECT_FALSE(worker.Post([] {}));
}

}  // namespace
}  // namespace orvanta::platform
