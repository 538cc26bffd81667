#include "waiterhub/gateway/connection_ledger.h"

#include <gtest/gtest.h>

namespace orvanta::waiterhub::gateway {
namespace {

using namespace std::chrono_literals;

const SteadyTime t0 = SteadyTime{} + 1000s;

GatewayLimits Small() {
  GatewayLimits limits;
  limits.memoryBudgetBytes = 10000;
  limits.smallConnectionBytes = 1000;
  limits.maxQueuedRequests = 3;
  limits.maxQueuedBytes = 5000;
  limits.maxUnsentBytes = 2000;
  limits.maxConnections = 4;
  limits.maxConnectionsPerAddress = 2;
  limits.incompleteRequestTimeout = 30s;
  limits.unreadAnswerTimeout = 60s;
  limits.bytesPerQueuedRequest = 0;
  return limits;
}

TEST(ConnectionLedger, AdmitsUpToTheLimitsAndMakesRoomWithTheLongestIdleConnection) {
  ConnectionLedger ledger(Small());
  EXPECT_TRUE(ledger.Admit(1, "10.0.0.1", t0).admitted);
  EXPECT_TRUE(ledger.Admit(2, "10.0.0.1", t0 + 1s).admitted);
  // The address is full: its connection unused for longest goes.
  Admission third = ledger.Admit(3, "10.0.0.1", t0 + 2s);
  EXPECT_TRUE(third.admitted);
  EXPECT_EQ(third.evicted, ConnectionId{1});
  EXPECT_EQ(ledger.OpenFrom("10.0.0.1"), 2u);

  // Connections at work are never taken: with both of the address waiting for answers, the new
  // one is refused.
  ledger.Queued(2, 10, t0 + 3s);
  ledger.Queued(3, 10, t0 + 3s);
  const Admission refused = ledger.Admit(4, "10.0.0.1", t0 + 4s);
  EXPECT_FALSE(refused.admitted);
  EXPECT_FALSE(refused.evicted);
  EXPECT_EQ(ledger.OpenConnections(), 2u);
}

// Connections that keep a request unfinished hold their slot only while no idle one is left: then
// the one whose unfinished request began longest ago gives way, of the address at its limit, or
// of any address when the gateway is full.
TEST(ConnectionLedger, WithoutAnIdleConnectionTheOldestUnfinishedRequestGivesWay) {
  struct Case {
    const char* name;
    const char* newcomer;
    ConnectionId evicted;
  };
  const Case cases[] = {
      // 10.0.0.1 is at its limit of two: its own older dawdler goes, not 10.0.0.2's older one.
      {"address at its limit", "10.0.0.1", 2},
      // The gateway is full (four): the oldest unfinished request of all goes.
      {"gateway full", "10.0.0.9", 1},
  };
  for (const Case& c : cases) {
    ConnectionLedger ledger(Small());
    ASSERT_TRUE(ledger.Admit(1, "10.0.0.2", t0).admitted);
    ASSERT_TRUE(ledger.Admit(2, "10.0.0.1", t0).admitted);
    ASSERT_TRUE(ledger.Admit(3, "10.0.0.1", t0).admitted);
    ASSERT_TRUE(ledger.Admit(4, "10.0.0.3", t0).admitted);
    // Five bytes of a request, then one more now and then: the request's start is what counts.
    ledger.SetPending(1, 5, true, t0 + 1s);
    ledger.SetPending(2, 5, true, t0 + 2s);
    ledger.SetPending(3, 5, true, t0 + 3s);
    ledger.Queued(4, 10, t0 + 3s);  // at work: never taken
    for (ConnectionId id : {1, 2, 3}) ledger.SetPending(id, 6, true, t0 + 20s);

    const Admission admitted = ledger.Admit(10, c.newcomer, t0 + 21s);
    EXPECT_TRUE(admitted.admitted) << c.name;
    EXPECT_EQ(admitted.evicted, c.evicted) << c.name;
    EXPECT_TRUE(admitted.evictedUnfinished) << c.name;
    EXPECT_EQ(ledger.OpenConnections(), 4u) << c.name;
    EXPECT_EQ(ledger.HeldBytes(), 6u * 2 + 10) << c.name << ": the evicted one's bytes are freed";
  }

  // Between an idle connection and an unfinished request, the one waiting longer goes: a
  // connection idle since before the request began, but not one opened a moment ago whose request
  // is not read yet.
  struct Order {
    const char* name;
    SteadyTime idleSince;
    ConnectionId evicted;
  };
  for (const Order& o : {Order{"idle longer", t0, 2}, Order{"opened a moment ago", t0 + 5s, 1}}) {
    ConnectionLedger ledger(Small());
    ledger.Admit(1, "10.0.0.1", t0 + 1s);
    ledger.SetPending(1, 5, true, t0 + 1s);
    ledger.Admit(2, "10.0.0.1", o.idleSince);
    const Admission admitted = ledger.Admit(3, "10.0.0.1", t0 + 6s);
    EXPECT_EQ(admitted.evicted, o.evicted) << o.name;
    EXPECT_EQ(admitted.evictedUnfinished, o.evicted == 1) << o.name;
  }

  // A request that ended is no longer unfinished: a connection holding only its answers waits.
  ConnectionLedger ledger(Small());
  ledger.Admit(1, "10.0.0.1", t0);
  ledger.Admit(3, "10.0.0.1", t0);
  ledger.Queued(1, 10, t0 + 7s);
  ledger.SetPending(3, 5, true, t0 + 8s);
  EXPECT_EQ(ledger.Admit(4, "10.0.0.1", t0 + 9s).evicted, ConnectionId{3});
}

TEST(ConnectionLedger, WhenTheGatewayIsFullTheAddressHoldingMostGivesWay) {
  ConnectionLedger ledger(Small());
  ASSERT_TRUE(ledger.Admit(1, "10.0.0.1", t0).admitted);       // idle longest
  ASSERT_TRUE(ledger.Admit(2, "10.0.0.2", t0 + 1s).admitted);  // the crowded address
  ASSERT_TRUE(ledger.Admit(3, "10.0.0.2", t0 + 2s).admitted);
  ASSERT_TRUE(ledger.Admit(4, "10.0.0.3", t0 + 3s).admitted);
  const Admission fifth = ledger.Admit(5, "10.0.0.4", t0 + 4s);
  EXPECT_TRUE(fifth.admitted);
  EXPECT_EQ(fifth.evicted, ConnectionId{2});
  EXPECT_EQ(ledger.OpenConnections(), 4u);
  EXPECT_EQ(ledger.OpenFrom("10.0.0.2"), 1u);
}

TEST(ConnectionLedger, ReadingStopsAtEachCapAndGoesOnWhenItClears) {
  ConnectionLedger ledger(Small());
  ledger.Admit(1, "10.0.0.1", t0);
  EXPECT_TRUE(ledger.MayRead(1));
  EXPECT_EQ(ledger.RequestRoom(1), 3u);

  for (int i = 0; i < 3; ++i) ledger.Queued(1, 10, t0);
  EXPECT_FALSE(ledger.MayRead(1)) << "requests";
  EXPECT_EQ(ledger.RequestRoom(1), 0u);
  ledger.Done(1, 10);
  EXPECT_TRUE(ledger.MayRead(1));
  EXPECT_EQ(ledger.RequestRoom(1), 1u);

  ledger.Queued(1, 5000, t0);
  EXPECT_FALSE(ledger.MayRead(1)) << "queued bytes";
  ledger.Done(1, 5000);
  EXPECT_TRUE(ledger.MayRead(1));

  ledger.SetUnsent(1, 2001, t0);
  EXPECT_FALSE(ledger.MayRead(1)) << "unsent answers";
  ledger.SetUnsent(1, 2000, t0 + 1s);  // the device read a little
  EXPECT_TRUE(ledger.MayRead(1));
}

TEST(ConnectionLedger, OverTheBudgetOnlySmallConnectionsAreRead) {
  ConnectionLedger ledger(Small());
  ledger.Admit(1, "10.0.0.1", t0);
  ledger.Admit(2, "10.0.0.2", t0);
  ledger.Admit(3, "10.0.0.3", t0);
  ledger.SetPending(1, 6000, true, t0);
  ledger.SetUnsent(2, 1500, t0);
  ledger.Queued(2, 2500, t0);
  EXPECT_EQ(ledger.HeldBytes(), 10000u);
  EXPECT_FALSE(ledger.MayRead(1));
  EXPECT_FALSE(ledger.MayRead(2));
  EXPECT_TRUE(ledger.MayRead(3));  // holds nothing: a device with an ordinary request gets in
  ledger.SetPending(3, 999, true, t0);
  EXPECT_TRUE(ledger.MayRead(3));
  ledger.SetPending(3, 1000, true, t0);
  EXPECT_FALSE(ledger.MayRead(3));

  // Memory given back lets the others go on.
  ledger.Done(2, 2500);
  ledger.SetPending(3, 0, false, t0);
  EXPECT_LT(ledger.HeldBytes(), 10000u);
  EXPECT_TRUE(ledger.MayRead(1));
  EXPECT_TRUE(ledger.MayRead(2));
}

TEST(ConnectionLedger, RequestsOfAClosedConnectionCountUntilTheyAreDone) {
  ConnectionLedger ledger(Small());
  ledger.Admit(1, "10.0.0.1", t0);
  ledger.SetPending(1, 300, true, t0);
  ledger.Queued(1, 4000, t0);
  ledger.SetUnsent(1, 700, t0);
  ledger.Closed(1);
  // The framer's bytes and the answers went with the socket; the queued request is still there.
  EXPECT_EQ(ledger.HeldBytes(), 4000u);
  EXPECT_EQ(ledger.OpenConnections(), 0u);
  EXPECT_EQ(ledger.OpenFrom("10.0.0.1"), 0u);
  EXPECT_FALSE(ledger.MayRead(1));
  ledger.Done(1, 4000);
  EXPECT_EQ(ledger.HeldBytes(), 0u);
  ledger.Closed(1);  // twice is harmless
  EXPECT_EQ(ledger.HeldBytes(), 0u);
}

TEST(ConnectionLedger, QueuedRequestsCountTheirBookkeepingToo) {
  GatewayLimits limits = Small();
  limits.bytesPerQueuedRequest = 100;
  ConnectionLedger ledger(limits);
  ledger.Admit(1, "10.0.0.1", t0);
  ledger.Queued(1, 10, t0);
  ledger.Queued(1, 10, t0);
  EXPECT_EQ(ledger.HeldBytes(), 220u);
  ledger.Done(1, 10);
  ledger.Done(1, 10);
  EXPECT_EQ(ledger.HeldBytes(), 0u);
}

TEST(ConnectionLedger, ConnectionsRunOutOfTimeForAnUnfinishedRequestOrUnreadAnswers) {
  ConnectionLedger ledger(Small());
  ledger.Admit(1, "10.0.0.1", t0);  // drips bytes into a request that never ends
  ledger.Admit(2, "10.0.0.2", t0);  // reads no answers
  ledger.Admit(3, "10.0.0.3", t0);  // idle: keeps its slot
  ledger.Admit(4, "10.0.0.4", t0);  // holds complete requests back (not partial)

  ledger.SetPending(1, 1, true, t0);
  ledger.SetUnsent(2, 500, t0);
  ledger.SetPending(4, 50, false, t0);
  for (int s = 1; s < 30; ++s) ledger.SetPending(1, 1 + s, true, t0 + std::chrono::seconds(s));
  EXPECT_TRUE(ledger.Expired(t0 + 29s).empty());

  const auto expired = ledger.Expired(t0 + 30s);
  ASSERT_EQ(expired.size(), 1u);
  EXPECT_EQ(expired[0].id, 1u);
  EXPECT_EQ(expired[0].why, Expiry::kIncompleteRequest);

  // The device read some of its answers at 50 s: the time starts again.
  ledger.SetUnsent(2, 400, t0 + 50s);
  ledger.Closed(1);
  EXPECT_TRUE(ledger.Expired(t0 + 109s).empty());
  const auto unread = ledger.Expired(t0 + 110s);
  ASSERT_EQ(unread.size(), 1u);
  EXPECT_EQ(unread[0].id, 2u);
  EXPECT_EQ(unread[0].why, Expiry::kUnreadAnswers);

  // A request that completed starts no clock; the next one starts its own.
  ledger.SetPending(4, 0, false, t0 + 200s);
  ledger.SetPending(4, 5, true, t0 + 201s);
  auto incomplete = [&](SteadyTime when) {
    std::vector<ConnectionId> ids;
    for (const ExpiredConnection& e : ledger.Expired(when)) {
      if (e.why == Expiry::kIncompleteRequest) ids.push_back(e.id);
    }
    return ids;
  };
  EXPECT_TRUE(incomplete(t0 + 230s).empty());
  EXPECT_EQ(incomplete(t0 + 231s), std::vector<ConnectionId>{4});
}

}  // namespace
}  // namespace orvanta::waiterhub::gateway
