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

// The connections of the requests in the order they are taken.
std::vector<ConnectionId> TakeAll(FairRequestQueue& queue) {
  std::vector<ConnectionId> order;
  while (auto next = queue.Take()) order.push_back(next->connection);
  return order;
}

std::vector<ConnectionId> Repeat(ConnectionId id, std::size_t n) {
  return std::vector<ConnectionId>(n, id);
}

std::vector<ConnectionId> Join(std::initializer_list<std::vector<ConnectionId>> parts) {
  std::vector<ConnectionId> all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

TEST(FairRequestQueue, ATurnServesAsManySmallRequestsAsItsCreditCovers) {
  FairRequestQueue queue;
  for (int i = 0; i < 40; ++i) queue.Push(From(1, "a" + std::to_string(10 + i)));
  queue.Push(From(2, "b00"));
  EXPECT_EQ(queue.Size(), 41u);
  const std::size_t perTurn = kTurnBytes / (3 + kRequestCostBytes);  // 31
  EXPECT_EQ(TakeAll(queue), Join({Repeat(1, perTurn), {2}, Repeat(1, 40 - perTurn)}));
  EXPECT_EQ(queue.Size(), 0u);
  EXPECT_FALSE(queue.Take());
}

TEST(FairRequestQueue, LargeRequestsWaitForCreditWhileSmallOnesGoFirst) {
  FairRequestQueue queue;
  const std::string big(200 * kKiB, 'x');  // needs four turns of credit
  for (int i = 0; i < 3; ++i) queue.Push(From(1, big));
  for (int i = 0; i < 5; ++i) queue.Push(From(2, "check"));
  for (int i = 0; i < 5; ++i) queue.Push(From(3, "check"));
  EXPECT_EQ(TakeAll(queue), Join({Repeat(2, 5), Repeat(3, 5), Repeat(1, 3)}));
}

TEST(FairRequestQueue, ADeviceArrivingBehindABacklogWaitsOneTurnAtMost) {
  FairRequestQueue queue;
  for (int i = 0; i < 1000; ++i) queue.Push(From(1, std::string(1000, 'f')));
  ASSERT_EQ(queue.Take()->connection, 1u);
  queue.Push(From(2, "check"));
  std::size_t before = 0;
  for (auto next = queue.Take(); next && next->connection == 1; next = queue.Take()) ++before;
  EXPECT_LE(before, kTurnBytes / (1000 + kRequestCostBytes));
  EXPECT_EQ(queue.Size(), 1000u - 1 - before);
}

TEST(FairRequestQueue, EachConnectionKeepsItsOrderAndCreditIsNotSavedUpWhileEmpty) {
  FairRequestQueue queue;
  queue.Push(From(1, "a1"));
  queue.Push(From(2, std::string(100 * kKiB, 'b')));
  EXPECT_EQ(queue.Take()->request.text, "a1");
  // Connection 1 had a turn with credit to spare; it starts afresh behind 2 when it comes back.
  queue.Push(From(1, std::string(100 * kKiB, 'a')));
  queue.Push(From(1, "a3"));
  const auto second = queue.Take();
  EXPECT_EQ(second->connection, 2u);
  EXPECT_EQ(queue.Take()->request.text.size(), 100 * kKiB);
  EXPECT_EQ(queue.Take()->request.text, "a3");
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
