#include "waiterhub/gateway/fair_request_queue.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace orvanta::waiterhub::gateway {
namespace {

QueuedRequest From(ConnectionId connection, std::string text) {
  QueuedRequest r;
  r.connection = connection;
  r.peerAddress = "10.0.0." + std::to_string(connection);
  r.request.text = std::move(text);
  return r;
}

// The texts of the requests in the order the worker serves them, each done before the next.
std::vector<std::string> ServeAll(FairRequestQueue& queue) {
  std::vector<std::string> order;
  while (auto next = queue.Take()) {
    order.push_back(next->request.text);
    queue.Release(next->connection);
  }
  return order;
}

using Texts = std::vector<std::string>;

TEST(FairRequestQueue, EachTurnServesOneRequestOfEachConnectionWhateverItsSize) {
  struct Case {
    const char* name;
    std::vector<std::pair<ConnectionId, std::string>> pushed;
    Texts served;
  };
  const std::string big(200 * kKiB, 'x');
  const Case cases[] = {
      // Dozens of small requests of one connection (prepay after prepay) take one turn each: the
      // other device's check comes second, not after a turn's worth of them.
      {"small requests",
       {{1, "a1"}, {1, "a2"}, {1, "a3"}, {1, "a4"}, {2, "check"}},
       {"a1", "check", "a2", "a3", "a4"}},
      {"three connections",
       {{1, "a1"}, {1, "a2"}, {1, "a3"}, {2, "b1"}, {2, "b2"}, {3, "c1"}},
       {"a1", "b1", "c1", "a2", "b2", "a3"}},
      // A large request is one request like any other: it neither waits for credit nor lets the
      // connection jump the line.
      {"large requests", {{1, big}, {1, "a2"}, {2, "b1"}, {2, "b2"}}, {big, "b1", "a2", "b2"}},
  };
  for (const Case& c : cases) {
    FairRequestQueue queue;
    for (const auto& [id, text] : c.pushed) queue.Push(From(id, text));
    EXPECT_EQ(queue.Size(), c.pushed.size()) << c.name;
    EXPECT_EQ(ServeAll(queue), c.served) << c.name;
    EXPECT_EQ(queue.Size(), 0u) << c.name;
    EXPECT_FALSE(queue.Ready()) << c.name;
  }
}

TEST(FairRequestQueue, AConnectionWhoseRequestIsOutWaitsWhileTheOthersAreServed) {
  FairRequestQueue queue;
  queue.Push(From(1, "prepay"));
  queue.Push(From(1, "a2"));
  queue.Push(From(2, "check"));

  // The first prepay goes to the payment relay beside the worker: connection 1 is out of the turns,
  // so its next request cannot overtake it, and the other device is served meanwhile.
  std::optional<QueuedRequest> out = queue.Take();
  ASSERT_TRUE(out);
  EXPECT_EQ(out->request.text, "prepay");
  std::optional<QueuedRequest> other = queue.Take();
  ASSERT_TRUE(other);
  EXPECT_EQ(other->request.text, "check");
  queue.Release(2);
  EXPECT_FALSE(queue.Ready());
  EXPECT_FALSE(queue.Take());
  EXPECT_EQ(queue.Size(), 1u);

  // A device that arrives meanwhile is not held up either.
  queue.Push(From(3, "c1"));
  // The relay answered: the prepay is served again, behind the connection already waiting.
  queue.Return(std::move(*out));
  EXPECT_EQ(queue.Size(), 3u);
  EXPECT_EQ(ServeAll(queue), (Texts{"c1", "prepay", "a2"}));
}

TEST(FairRequestQueue, PushTakeAndReleaseFromTwoThreadsLoseNothing) {
  FairRequestQueue queue;
  constexpr int kEach = 20000;
  std::thread pusher([&] {
    for (int i = 0; i < kEach; ++i) queue.Push(From(ConnectionId(i % 7), std::to_string(i)));
  });
  std::vector<int> lastOf(7, -1);
  int taken = 0;
  while (taken < kEach) {
    auto next = queue.Take();
    if (!next) continue;
    const int n = std::stoi(next->request.text);
    EXPECT_GT(n, lastOf[next->connection]);  // in order within the connection
    lastOf[next->connection] = n;
    queue.Release(next->connection);
    ++taken;
  }
  pusher.join();
  EXPECT_EQ(queue.Size(), 0u);
}

}  // namespace
}  // namespace orvanta::waiterhub::gateway
