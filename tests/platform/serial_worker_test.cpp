#include "platform/serial_worker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <vector>

namespace orvanta::platform {
namespace {

TEST(SerialWorker, RunsJobsOneAtATimeInPostingOrder) {
  std::vector<int> order;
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

TEST(SerialWorker, RefusesJobsOnceStopped) {
  SerialWorker worker;
  worker.Stop();
  EXPECT_FALSE(worker.Post([] {}));
}

}  // namespace
}  // namespace orvanta::platform
