/*
 * Keeps one record per address under a mutex for connection threads and the window thread. Connect
 * finds or appends the record and makes the given connection its server, MarkRequest stamps the
 * last request time, and Disconnect clears the connection only for the one serving it. Records are
 * never removed, so a row index stays valid for the whole run.
 */
#include "waiterhub/gateway/connection_records.h"

namespace orvanta::waiterhub::gateway {

ConnectionRecords::ConnectionRecords(std::size_t maxRecords) : maxRecords_(maxRecords) {}

std::optional<ConnectOutcome> ConnectionRecords::Connect(
    std::string_view address, std::uint64_t connection, std::chrono::system_clock::time_point now) {
  std::lock_guard lock(mutex_);
  const std::string key(address);
  if (auto it = byAddress_.find(key); it != byAddress_.end()) {
    ConnectionRecord& record = records_[it->second];
    // A reconnect takes over the record; firstSeen and lastRequest are left as they were.
    record.connection = connection;
    return ConnectOutcome{record.row, false};
  }
  // Only new addresses are refused when full; known ones still reconnect.
  if (records_.size() >= maxRecords_) return std::nullopt;
  ConnectionRecord record;
  record.address = key;
  record.firstSeen = now;
  record.lastRequest = now;
  record.connection = connection;
  // Rows equal vector indexes because records are only ever appended.
  record.row = static_cast<int>(records_.size());
  records_.push_back(record);
  byAddress_.emplace(key, records_.size() - 1);
  return ConnectOutcome{record.row, true};
}

void ConnectionRecords::MarkRequest(std::string_view address,
                                    std::chrono::system_clock::time_point now) {
  std::lock_guard lock(mutex_);
  if (auto it = byAddress_.find(std::string(address)); it != byAddress_.end()) {
    records_[it->second].lastRequest = now;
  }
}

std::optional<int> ConnectionRecords::Disconnect(std::string_view address,
                                                 std::uint64_t connection) {
  std::lock_guard lock(mutex_);
  auto it = byAddress_.find(std::string(address));
  if (it == byAddress_.end()) return std::nullopt;
  ConnectionRecord& record = records_[it->second];
  // A late close from an older connection leaves the newer one's record alone.
  if (record.connection != connection) return std::nullopt;
  record.connection = 0;
  return record.row;
}

std::optional<ConnectionRecord> ConnectionRecords::Find(std::string_view address) const {
  std::lock_guard lock(mutex_);
  if (auto it = byAddress_.find(std::string(address)); it != byAddress_.end()) {
    // Returns a copy, so the caller can read it after the lock is released.
    return records_[it->second];
  }
  return std::nullopt;
}

std::vector<ConnectionRecord> ConnectionRecords::Snapshot() const {
  std::lock_guard lock(mutex_);
  return records_;
}

std::size_t ConnectionRecords::Size() const {
  std::lock_guard lock(mutex_);
  return records_.size();
}

}  // namespace orvanta::waiterhub::gateway
