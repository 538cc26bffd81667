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

std::vector<std::string> TakeAll(FairRequestQueue& queue) {
  std::vector<std::string> order;
  while (auto next = queue.Take()) order.push_back(next->request.text);
  return order;
}

TEST(FairRequestQueue, ConnectionsTakeTurnsAndKeepTheirOwnOrder) {
  FairRequestQueue queue;
  for (int i = 1; i <= 4; ++i) queue.Push(From(1, "a" + std::to_string(i)));
  queue.Push(From(2, "b1"));
  queue.Push(From(3, "c1"));
  queue.Push(From(3, "c2"));
  EXPECT_EQ(queue.Size(), 7u);
  EXPECT_EQ(TakeAll(queue), (std::vector<std::string>{"a1", "b1", "c1", "a2", "c2", "a3", "a4"}));
  EXPECT_EQ(queue.Size(), 0u);
  EXPECT_FALSE(queue.Take());
}

TEST(FairRequestQueue, ADeviceArrivingBehindABacklogIsServedNext) {
  FairRequestQueue queue;
  for (int i = 0; i < 1000; ++i) queue.Push(From(1, "flood"));
  ASSERT_EQ(queue.Take()->request.text, "flood");
  queue.Push(From(2, "check"));
  EXPECT_EQ(queue.Take()->request.text, "flood");  // its turn came before the device arrived
  EXPECT_EQ(queue.Take()->request.text, "check");
}

TEST(FairRequestQueue, AConnectionThatEmptiedJoinsTheEndOfTheTurns) {
  FairRequestQueue queue;
  queue.Push(From(1, "a1"));
  queue.Push(From(2, "b1"));
  queue.Push(From(2, "b2"));
  EXPECT_EQ(queue.Take()->request.text, "a1");
  queue.Push(From(1, "a2"));  // its turn comes after 2's, which was already waiting
  EXPECT_EQ(TakeAll(queue), (std::vector<std::string>{"b1", "a2", "b2"}));
}

TEST(FairRequestQueue, PushAndTakeFromTwoThreadsLoseNothing) {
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
    ++taken;
  }
  pusher.join();
  EXPECT_EQ(queue.Size(), 0u);
}

}  // namespace
}  // namespace orvanta::waiterhub::gateway
