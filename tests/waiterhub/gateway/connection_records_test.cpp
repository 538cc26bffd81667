/*
 * Checks the per-address table of device connections. Connect gives each new address the next row
 * number and remembers when it was first seen. A later Connect from the same address reuses that
 * row, with isNew false, and records the newer connection id. Disconnect clears the row only when
 * the id matches the current connection, returning the row number, so a late-closing old socket
 * cannot clear a reconnected device. MarkRequest stamps the last request time. The table also has
 * a capacity, and Connect has to stay consistent under concurrent calls.
 */
#include "waiterhub/gateway/connection_records.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

namespace orvanta::waiterhub::gateway {
namespace {

using Clock = std::chrono::system_clock;
const Clock::time_point kT0 = Clock::time_point{} + std::chrono::hours(1000);

TEST(ConnectionRecords, AReconnectingDeviceGetsItsRowBack) {
  ConnectionRecords records;
  const auto a = records.Connect("10.0.0.1", 1, kT0);
  const auto b = records.Connect("10.0.0.2", 2, kT0);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->row, 0);
  EXPECT_TRUE(a->isNew);
  EXPECT_EQ(b->row, 1);
  EXPECT_EQ(records.Disconnect("10.0.0.1", 1), 0);

  const auto again = records.Connect("10.0.0.1", 3, kT0 + std::chrono::seconds(5));
  ASSERT_TRUE(again);
  EXPECT_EQ(again->row, 0);
  EXPECT_FALSE(again->isNew);
  const auto record = records.Find("10.0.0.1");
  ASSERT_TRUE(record);
  EXPECT_EQ(record->firstSeen, kT0);
  EXPECT_EQ(record->connection, 3u);
}

// Disconnecting the stale id 1 returns nullopt and leaves id 2 in place. Only the matching
// Disconnect returns the row, after which the connection field reads 0.
TEST(ConnectionRecords, AnOldConnectionClosingLeavesTheNewOneActive) {
  ConnectionRecords records;
  records.Connect("10.0.0.1", 1, kT0);
  records.Connect("10.0.0.1", 2, kT0);  // the device reconnected before the old socket closed
  EXPECT_EQ(records.Disconnect("10.0.0.1", 1), std::nullopt);
  EXPECT_EQ(records.Find("10.0.0.1")->connection, 2u);
  EXPECT_EQ(records.Disconnect("10.0.0.1", 2), 0);
  EXPECT_EQ(records.Find("10.0.0.1")->connection, 0u);
}

// An unknown address is not added by MarkRequest, so Size stays at one.
TEST(ConnectionRecords, RequestsUpdateTheLastRequestTime) {
  ConnectionRecords records;
  records.Connect("10.0.0.1", 1, kT0);
  records.MarkRequest("10.0.0.1", kT0 + std::chrono::minutes(3));
  records.MarkRequest("10.9.9.9", kT0);  // unknown address: nothing happens
  EXPECT_EQ(records.Find("10.0.0.1")->lastRequest, kT0 + std::chrono::minutes(3));
  EXPECT_EQ(records.Size(), 1u);
}

// The constructor argument caps the table at two addresses. A third address gets no record, which
// is an empty result rather than a refused device, while addresses already listed still reconnect.
TEST(ConnectionRecords, AFullListServesNewAddressesWithoutARecord) {
  ConnectionRecords records(2);
  EXPECT_TRUE(records.Connect("10.0.0.1", 1, kT0));
  EXPECT_TRUE(records.Connect("10.0.0.2", 2, kT0));
  EXPECT_FALSE(records.Connect("10.0.0.3", 3, kT0));
  EXPECT_TRUE(records.Connect("10.0.0.1", 4, kT0));  // known addresses still reconnect
}

// Four threads race to connect the same 100 addresses. Snapshot must then hold exactly 100
// records, with rows 0 to 99 in order and each address once, so no address got two rows and no row
// number was skipped.
TEST(ConnectionRecords, ConcurrentConnectsGiveEveryAddressOneRow) {
  ConnectionRecords records;
  constexpr int kThreads = 4;
  constexpr int kAddresses = 100;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // Every thread connects the same addresses: each must end up with exactly one record.
    threads.emplace_back([&records, t] {
      for (int i = 0; i < kAddresses; ++i) {
        records.Connect("10.0.1." + std::to_string(i), static_cast<std::uint64_t>(t * 1000 + i),
                        kT0);
      }
    });
  }
  for (std::thread& t : threads) t.join();
  const std::vector<ConnectionRecord> all = records.Snapshot();
  ASSERT_EQ(all.size(), static_cast<std::size_t>(kAddresses));
  std::set<std::string> addresses;
  for (std::size_t row = 0; row < all.size(); ++row) {
    EXPECT_EQ(all[row].row, static_cast<int>(row));
    addresses.insert(all[row].address);
  }
  EXPECT_EQ(addresses.size(), static_cast<std::size_t>(kAddresses));
}

}  // namespace
}  // namespace orvanta::waiterhub::gateway
