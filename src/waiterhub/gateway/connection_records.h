#pragma once
// One record per peer address for the whole run: when it was first seen, its last request, the
// connection serving it and its row in the on-screen device list. A device that reconnects from
// the same address gets its old record and row back. Connection threads and the window thread
// share it, so every access takes the list's mutex.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace orvanta::waiterhub::gateway {

// Records are never removed; past this many addresses new ones are served without a record.
inline constexpr std::size_t kMaxConnectionRecords = 4096;

struct ConnectionRecord {
  std::string address;
  std::chrono::system_clock::time_point firstSeen;
  std::chrono::system_clock::time_point lastRequest;
  std::uint64_t connection = 0;  // the shell's id of the serving connection; 0 when none
  int row = 0;                   // 0-based row in the device list
};

struct ConnectOutcome {
  int row = 0;
  bool isNew = false;  // a new row "设备：" + address is to be added
};

class ConnectionRecords {
 public:
  explicit ConnectionRecords(std::size_t maxRecords = kMaxConnectionRecords);

  // A connection from `address` opened: finds or creates its record and makes `connection` its
  // serving connection. nullopt when the list is full.
  std::optional<ConnectOutcome> Connect(std::string_view address, std::uint64_t connection,
                                        std::chrono::system_clock::time_point now);
  // A request arrived from `address`.
  void MarkRequest(std::string_view address, std::chrono::system_clock::time_point now);
  // The connection closed: clears the record's connection when it is still this one. Returns the
  // row whose status column is to be cleared, nullopt when another connection took it over.
  std::optional<int> Disconnect(std::string_view address, std::uint64_t connection);

  std::optional<ConnectionRecord> Find(std::string_view address) const;
  std::vector<ConnectionRecord> Snapshot() const;  // in row order
  std::size_t Size() const;

 private:
  mutable std::mutex mutex_;
  std::size_t maxRecords_;
  std::vector<ConnectionRecord> records_;  // index = row
  std::unordered_map<std::string, std::size_t> byAddress_;
};

}  // namespace orvanta::waiterhub::gateway
